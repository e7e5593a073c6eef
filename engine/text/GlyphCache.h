#pragma once

#include "engine/text/TextLayout.h"

#include <memory>
#include <string>

namespace engine {

// Line metrics of one font at one size, in whole design units.
struct FontMetrics {
    int ascender = 0;  // baseline to the top of the line box
    int descender = 0; // baseline to the bottom of the line box, positive
    int lineHeight() const { return ascender + descender; }
};

// FreeType faces by file and coverage bitmaps by (face, size, outline, character).
// Bitmaps are kept for the life of the process: the game shows a few hundred
// distinct syllables at a handful of sizes. Callers serialise access.
class GlyphCache {
public:
    static GlyphCache& getInstance();

    GlyphCache();
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // A face id for the game's font name (see FontRegistry); -1 when no font opens at all.
    int faceFor(const std::string& fontName);
    FontMetrics metrics(int face, float fontSize);
    // The glyph's coverage; `outlineSize` 0 gives the fill, more gives the
    // outline ring that far around the fill. Never null for a valid face.
    std::shared_ptr<const GlyphBitmap> glyph(int face, float fontSize, float outlineSize, char32_t character);

    size_t cachedGlyphCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace engine

/*
 * Turns characters into coverage bitmaps with FreeType and keeps each result until the cache is
 * destroyed. A caller gets a face id from faceFor and passes it to metrics and glyph; -1 means no
 * usable font and gives empty results. Ids index a list that only grows, so they stay valid. All
 * calls share one library, one stroker and a record of the last size set, with no lock, so they
 * must not overlap.
 */
#include "engine/text/GlyphCache.h"

#include "engine/text/FontRegistry.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

// Sizes in 26.6 fixed point, the unit FreeType works in.
long to26Dot6(float value)
{
    return std::lround(static_cast<double>(value) * 64.0);
}

int ceil26Dot6(long value)
{
    // Rounds up to whole pixels: 641 gives 704 >> 6 = 11, while 640 stays 10.
    return static_cast<int>((value + 63) >> 6);
}

// Sizes are whole 1/64 units, so two float sizes that round alike share one bitmap.
struct GlyphKey {
    int face;
    long size;
    long outline;
    char32_t character;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const
    {
        size_t h = std::hash<long>()(k.size) * 31 + std::hash<long>()(k.outline);
        h = h * 131 + static_cast<size_t>(k.face);
        return h * 1000003u + k.character;
    }
};

std::shared_ptr<GlyphBitmap> copyBitmap(const FT_Bitmap& bitmap, int left, int top, float advance)
{
    auto out = std::make_shared<GlyphBitmap>();
    out->width = static_cast<int>(bitmap.width);
    out->height = static_cast<int>(bitmap.rows);
    out->left = left;
    out->top = top;
    out->advance = advance;
    out->coverage.resize(static_cast<size_t>(out->width) * out->height);
    for (int y = 0; y < out->height; ++y) {
        // FreeType's rows lie pitch bytes apart, which may exceed the width; the copy is packed.
        // One byte is read per pixel, so the bitmap must be 8-bit gray.
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        std::copy(row, row + out->width, out->coverage.begin() + static_cast<ptrdiff_t>(y) * out->width);
    }
    return out;
}

} // namespace

struct GlyphCache::Impl {
    FT_Library library = nullptr;
    FT_Stroker stroker = nullptr;
    std::vector<FT_Face> faces;
    std::map<std::string, int> faceByPath;
    std::map<std::string, int> faceByName;
    std::unordered_map<GlyphKey, std::shared_ptr<const GlyphBitmap>, GlyphKeyHash> glyphs;
    int currentFace = -1;
    long currentSize = 0;

    // Returns the face's index in faces, or -1. Names that lead to the same path share one face,
    // and so its cached glyphs.
    int openFace(const std::string& path)
    {
        if (path.empty() || !library)
            return -1;
        if (auto found = faceByPath.find(path); found != faceByPath.end())
            return found->second;
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
            return -1;
        if (!FT_IS_SCALABLE(face)) {
            FT_Done_Face(face);
            return -1;
        }
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        faces.push_back(face);
        const int id = static_cast<int>(faces.size()) - 1;
        faceByPath.emplace(path, id);
        return id;
    }

    // A face holds its size as state, so every use of size-dependent data must come through here
    // first. At 72 dpi a point equals a pixel, and the width of 0 means the same as the height.
    FT_Face sized(int face, long size)
    {
        FT_Face ftFace = faces[static_cast<size_t>(face)];
        if (face != currentFace || size != currentSize) {
            FT_Set_Char_Size(ftFace, 0, size, 72, 72);
            currentFace = face;
            currentSize = size;
        }
        return ftFace;
    }
};

GlyphCache& GlyphCache::getInstance()
{
    static GlyphCache instance;
    return instance;
}

GlyphCache::GlyphCache()
    : m_impl(std::make_unique<Impl>())
{
    if (FT_Init_FreeType(&m_impl->library) != 0) {
        m_impl->library = nullptr;
        return;
    }
    FT_Stroker_New(m_impl->library, &m_impl->stroker);
}

GlyphCache::~GlyphCache()
{
    // The stroker and faces belong to the library, so they go before it.
    if (m_impl->stroker)
        FT_Stroker_Done(m_impl->stroker);
    for (FT_Face face : m_impl->faces)
        FT_Done_Face(face);
    if (m_impl->library)
        FT_Done_FreeType(m_impl->library);
}

int GlyphCache::faceFor(const std::string& fontName)
{
    if (auto found = m_impl->faceByName.find(fontName); found != m_impl->faceByName.end())
        return found->second;
    int face = m_impl->openFace(FontRegistry::resolve(fontName));
    if (face < 0) // a shipped file that is not a font: use the system font
        face = m_impl->openFace(FontRegistry::resolve(std::string()));
    // A failure is stored as -1 too, so an unusable name is not looked up again.
    m_impl->faceByName.emplace(fontName, face);
    return face;
}

FontMetrics GlyphCache::metrics(int face, float fontSize)
{
    if (face < 0 || fontSize <= 0)
        return {};
    FT_Face ftFace = m_impl->sized(face, to26Dot6(fontSize));
    FontMetrics metrics;
    metrics.ascender = ceil26Dot6(ftFace->size->metrics.ascender);
    // FreeType gives the descender as negative below the baseline; it is negated first so that
    // rounding up enlarges the space: -200 becomes 200, then 4 pixels.
    metrics.descender = ceil26Dot6(-ftFace->size->metrics.descender);
    return metrics;
}

std::shared_ptr<const GlyphBitmap> GlyphCache::glyph(int face, float fontSize, float outlineSize, char32_t character)
{
    const long size = to26Dot6(fontSize);
    const long outline = outlineSize > 0 ? to26Dot6(outlineSize) : 0;
    const GlyphKey key{face, size, outline, character};
    if (auto found = m_impl->glyphs.find(key); found != m_impl->glyphs.end())
        return found->second;

    // Every failure below leaves this empty bitmap, which is cached as well, so a bad glyph is
    // tried once.
    std::shared_ptr<GlyphBitmap> result = std::make_shared<GlyphBitmap>();
    if (face >= 0 && size > 0) {
        FT_Face ftFace = m_impl->sized(face, size);
        // A character the font lacks gives index 0, the font's own missing-glyph shape.
        const FT_UInt index = FT_Get_Char_Index(ftFace, character);
        // Light hinting keeps Hangul strokes crisp without distorting the shapes.
        if (FT_Load_Glyph(ftFace, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0) {
            // Taken before stroking, so an outlined glyph advances exactly like the plain one.
            const float advance = static_cast<float>(ftFace->glyph->advance.x) / 64.0f;
            FT_Glyph glyph = nullptr;
            if (FT_Get_Glyph(ftFace->glyph, &glyph) == 0) {
                bool ok = true;
                if (outline > 0 && m_impl->stroker) {
                    FT_Stroker_Set(m_impl->stroker, outline, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
                    // On success the stroked shape replaces the glyph and the old one is freed; on
                    // failure the pointer still holds the original. The stroke is a band reaching
                    // the outline size to either side of the contour, not a filled letter.
                    ok = FT_Glyph_Stroke(&glyph, m_impl->stroker, 1) == 0;
                }
                if (ok && FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
                    auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
                    if (bitmapGlyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                        result = copyBitmap(bitmapGlyph->bitmap, bitmapGlyph->left, bitmapGlyph->top, advance);
                    else
                        result->advance = advance;
                } else {
                    result->advance = advance;
                }
                // Frees whichever glyph the pointer holds by now: original, stroked or bitmap. The
                // pixels were already copied out.
                FT_Done_Glyph(glyph);
            }
        }
    }
    m_impl->glyphs.emplace(key, result);
    return result;
}

size_t GlyphCache::cachedGlyphCount() const
{
    return m_impl->glyphs.size();
}

} // namespace engine

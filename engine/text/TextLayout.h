#pragma once

#include "engine/base/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

struct TextStyle {
    // A game font name ("fonts/BMJUA_ttf.ttf", ...) or empty for the system font.
    std::string fontFile;
    float fontSize = 12;
    // (0,0): unbounded, one line per "\n". Width > 0 and height 0: wrap at that
    // width, height grows with the lines. Both > 0: a fixed box the text is
    // aligned in; what overflows it is cut when drawn.
    Size dimensions;
    TextHAlignment hAlign = TextHAlignment::Left;
    TextVAlignment vAlign = TextVAlignment::Top;
    // Outline width in design units; it widens the measured size by this much on every side.
    float outlineSize = 0;
};

// One rasterised glyph: 8-bit coverage, rows from top to bottom. `left` and
// `top` place the bitmap relative to the pen on the baseline (top is up).
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    float advance = 0;
    std::vector<uint8_t> coverage;
};

// A glyph where the layout draws it. `x`, `y` are the top-left corner of the
// bitmap in layout coordinates: origin at the bottom left of `TextLayout::size`,
// y up, whole design units. `outline` is null without an outline.
struct PlacedGlyph {
    int x = 0;
    int y = 0;
    std::shared_ptr<const GlyphBitmap> fill;
    int outlineX = 0;
    int outlineY = 0;
    std::shared_ptr<const GlyphBitmap> outline;
};

struct TextLine {
    std::u32string text;
    float width = 0;    // advance width of the line's glyphs
    float baseline = 0; // y of the baseline in layout coordinates
};

struct TextLayout {
    // The content size in design units: the box `dimensions` asks for, or the
    // lines' extent plus the outline on each side otherwise. Drawing inks
    // nothing outside it.
    Size size;
    float lineHeight = 0;
    std::vector<TextLine> lines;
    std::vector<PlacedGlyph> glyphs;
};

TextLayout layoutText(const std::string& utf8, const TextStyle& style);

} // namespace engine

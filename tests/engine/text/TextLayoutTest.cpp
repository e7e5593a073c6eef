/*
 * Checks layoutText through its reported size, its lines and the glyph bitmaps it places. The
 * helper style builds the request, inkOf reduces the placed bitmaps to one bounding rectangle, and
 * expectInside holds that rectangle to the reported box, whose origin is at the bottom left. Many
 * expected values come from a second layout or from the requested box instead of fixed font
 * metrics. The last test watches the shared GlyphCache across two layouts.
 */
#include "engine/text/GlyphCache.h"
#include "engine/text/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;

namespace {

TextStyle style(float size, Size dimensions = {}, TextHAlignment h = TextHAlignment::Left,
                TextVAlignment v = TextVAlignment::Top)
{
    TextStyle s;
    s.fontSize = size;
    s.dimensions = dimensions;
    s.hAlign = h;
    s.vAlign = v;
    return s;
}

struct Ink {
    // The extent starts inside out, so the first glyph replaces all four values through min and
    // max.
    int left = 1 << 30, right = -(1 << 30), bottom = 1 << 30, top = -(1 << 30);
};

// The extent of the glyph bitmaps in layout coordinates (y up).
Ink inkOf(const TextLayout& layout, bool outline = false)
{
    Ink ink;
    for (const PlacedGlyph& g : layout.glyphs) {
        const auto& bitmap = outline ? *g.outline : *g.fill;
        // y is the top edge of the bitmap, which extends downwards: y 20 with height 12 covers 8
        // to 20.
        const int x = outline ? g.outlineX : g.x, y = outline ? g.outlineY : g.y;
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x + bitmap.width);
        ink.top = std::max(ink.top, y);
        ink.bottom = std::min(ink.bottom, y - bitmap.height);
    }
    return ink;
}

void expectInside(const Ink& ink, const Size& size)
{
    EXPECT_GE(ink.left, 0);
    EXPECT_GE(ink.bottom, 0);
    EXPECT_LE(ink.right, size.width);
    EXPECT_LE(ink.top, size.height);
}

} // namespace

TEST(TextLayout, HangulLineMeasuresWhatItDraws)
{
    for (const char* font : {"", "fonts/BMJUA_ttf.ttf", "fonts/BM-HANNA.ttf", "fonts/TmonMonsori.ttf"}) {
        SCOPED_TRACE(font);
        TextStyle s = style(28);
        s.fontFile = font;
        const TextLayout layout = layoutText("한글 단어 Hg", s);
        ASSERT_EQ(layout.lines.size(), 1u);
        EXPECT_EQ(layout.size.height, layout.lineHeight);
        // Hangul syllables are square: a line of them is about as tall as the size.
        EXPECT_GE(layout.lineHeight, 28);
        // At size 28 the upper bound is 39.2.
        EXPECT_LE(layout.lineHeight, 28 * 1.4);
        const Ink ink = inkOf(layout);
        expectInside(ink, layout.size);
        // The box is the line, not a loose guess: the ink fills most of it both ways.
        EXPECT_GE(ink.top - ink.bottom, layout.size.height * 0.75);
        // Up to 3 units may stay blank to the right of the last glyph.
        EXPECT_GE(ink.right, layout.size.width - 3);
    }
}

TEST(TextLayout, HeightGrowsByWholeLines)
{
    const TextLayout one = layoutText("가나다", style(24));
    const TextLayout three = layoutText("가나다\n라마\n바", style(24));
    ASSERT_EQ(three.lines.size(), 3u);
    // Exact equality holds only if no extra spacing is added between rows or around them.
    EXPECT_EQ(three.size.height, 3 * one.size.height);
    EXPECT_EQ(three.size.width, one.size.width); // the widest line
    expectInside(inkOf(three), three.size);
    // An empty line in the middle still takes its row.
    EXPECT_EQ(layoutText("가\n\n가", style(24)).size.height, 3 * one.size.height);
}

TEST(TextLayout, KoreanWithoutSpacesWrapsBetweenSyllables)
{
    const float wrap = 100;
    const TextLayout layout = layoutText("가나다라마바사아자차카타파하", style(24, {wrap, 0}));
    EXPECT_GT(layout.lines.size(), 2u);
    size_t characters = 0;
    for (const TextLine& line : layout.lines) {
        EXPECT_LE(line.width, wrap);
        EXPECT_FALSE(line.text.empty());
        // The line text holds whole code points, so its size counts syllables and not UTF-8 bytes.
        characters += line.text.size();
    }
    EXPECT_EQ(characters, 14u); // nothing lost at the breaks
    // With a wrap width set, the box takes that width even where every line is narrower; the
    // height given as 0 grows with the lines.
    EXPECT_EQ(layout.size.width, wrap);
    EXPECT_EQ(layout.size.height, layout.lineHeight * layout.lines.size());
}

TEST(TextLayout, WrapsAtSpacesWhenThereAreSome)
{
    const TextLayout layout = layoutText("정답을 맞히면 다음 문제", style(24, {150, 0}));
    ASSERT_GE(layout.lines.size(), 2u);
    for (const TextLine& line : layout.lines) {
        EXPECT_LE(line.width, 150);
        ASSERT_FALSE(line.text.empty());
        // The space at a break belongs to neither line, so it must not show up at either end.
        EXPECT_NE(line.text.front(), U' ');
        EXPECT_NE(line.text.back(), U' ');
    }
    EXPECT_EQ(layout.lines[0].text, U"정답을 맞히면");
}

TEST(TextLayout, AlignsBothWaysInAFixedBox)
{
    const Size box(300, 120);
    const TextLayout topLeft = layoutText("가나", style(30, box));
    const Ink base = inkOf(topLeft);
    // The line's own width and height are needed here, because topLeft.size is the whole 300 by
    // 120 box.
    const float textWidth = topLeft.lines[0].width;
    const float textHeight = topLeft.lineHeight;
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        float dx, dy; // expected shift of the ink from top left (y up)
    };
    const Case cases[] = {
        {TextHAlignment::Center, TextVAlignment::Center, (box.width - textWidth) / 2, -(box.height - textHeight) / 2},
        {TextHAlignment::Right, TextVAlignment::Bottom, box.width - textWidth, -(box.height - textHeight)},
        {TextHAlignment::Left, TextVAlignment::Bottom, 0, -(box.height - textHeight)},
    };
    for (const Case& c : cases) {
        // A failure shows both alignments as one number, the horizontal one in the tens.
        SCOPED_TRACE(static_cast<int>(c.h) * 10 + static_cast<int>(c.v));
        const TextLayout layout = layoutText("가나", style(30, box, c.h, c.v));
        EXPECT_EQ(layout.size, box);
        const Ink ink = inkOf(layout);
        // Glyph positions are whole numbers while half the free space may be a fraction, hence the
        // tolerance of 1.
        EXPECT_NEAR(ink.left - base.left, c.dx, 1.0);
        EXPECT_NEAR(ink.top - base.top, c.dy, 1.0);
    }
}

TEST(TextLayout, OutlineWidensTheBoxOnEverySide)
{
    TextStyle plain = style(28);
    TextStyle outlined = plain;
    outlined.outlineSize = 3;
    const TextLayout a = layoutText("확인", plain);
    const TextLayout b = layoutText("확인", outlined);
    // An outline of 3 adds 3 on each of two opposite sides, so 6 in each direction.
    EXPECT_EQ(b.size.width, a.size.width + 6);
    EXPECT_EQ(b.size.height, a.size.height + 6);
    ASSERT_FALSE(b.glyphs.empty());
    // inkOf dereferences the outline bitmap below, so the test has to stop here if there is none.
    ASSERT_TRUE(b.glyphs[0].outline);
    const Ink ring = inkOf(b, true);
    expectInside(ring, b.size);
    // The ring reaches past the fill by the outline width.
    const Ink fill = inkOf(b);
    EXPECT_NEAR(fill.left - ring.left, 3, 1);
}

TEST(TextLayout, EmptyAndHostileTextDoNotBreak)
{
    EXPECT_EQ(layoutText("", style(20)).size, Size(0, 0));
    EXPECT_EQ(layoutText("", style(20, {100, 50})).size, Size(100, 50));
    // FF and FE never occur in UTF-8, C0 could only begin an overlong form, and ED A0 80 encodes a
    // surrogate; one real syllable sits between them.
    const TextLayout broken = layoutText("\xFF\xFE\xC0 가\xED\xA0\x80", style(20, {40, 0}));
    EXPECT_GE(broken.lines.size(), 1u);
    EXPECT_GT(broken.size.height, 0);
    // A wrap narrower than one syllable still puts one per line instead of looping.
    EXPECT_EQ(layoutText("가나다", style(20, {1, 0})).lines.size(), 3u);
    EXPECT_EQ(layoutText("가", style(0)).size.height, 0);
}

TEST(TextLayout, GlyphsAreCachedAcrossLayouts)
{
    layoutText("캐시", style(17));
    const size_t cached = GlyphCache::getInstance().cachedGlyphCount();
    layoutText("캐시캐시", style(17));
    // The longer text repeats the same two syllables at the same size, so it must add no entry to
    // the count taken after the first layout.
    EXPECT_EQ(GlyphCache::getInstance().cachedGlyphCount(), cached);
}

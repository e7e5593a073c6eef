#include "CanvasFixtures.h"

#include "engine/text/TextLayout.h"

#include <gtest/gtest.h>

using namespace canvastest;
using engine::Size;
using engine::TextDrawStyle;
using engine::TextLayout;
using engine::TextStyle;

namespace {

struct InkRows {
    int first = -1, last = -1; // canvas rows, top down
    int left = -1, right = -1;
};

InkRows inkOf(const Canvas& canvas)
{
    InkRows ink;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.pixelAt(x, y).a != 0) {
                if (ink.first < 0)
                    ink.first = y;
                ink.last = y;
                ink.left = ink.left < 0 ? x : std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
    return ink;
}

TextLayout layout(const std::string& text, float size, Size box = {}, float outline = 0)
{
    TextStyle style;
    style.fontSize = size;
    style.dimensions = box;
    style.outlineSize = outline;
    return engine::layoutText(text, style);
}

} // namespace

TEST(CanvasText, InkStaysInsideTheMeasuredBoxAndFillsItsRows)
{
    struct Case {
        const char* text;
        float outline;
    };
    for (const Case c : {Case{"가나다", 0}, Case{"힌트 정답\n확인 닫기", 0}, Case{"시작 Hg", 2}}) {
        SCOPED_TRACE(c.text);
        const TextLayout text = layout(c.text, 26, {}, c.outline);
        Canvas canvas(220, 120);
        // Bottom left of the box at design (10, 10).
        canvas.drawText(text, AffineTransform::translation(10, 10), TextDrawStyle{kWhite, kRed, 255});
        const InkRows ink = inkOf(canvas);
        ASSERT_GE(ink.first, 0);
        const int boxTop = 120 - 10 - static_cast<int>(text.size.height);
        const int boxBottom = 120 - 10 - 1;
        EXPECT_GE(ink.first, boxTop);
        EXPECT_LE(ink.last, boxBottom);
        EXPECT_GE(ink.left, 10);
        EXPECT_LE(ink.right, 10 + static_cast<int>(text.size.width) - 1);
        // The measured height is made of the rows drawn: at most a few rows of
        // each line's box are left blank above and below the ink.
        EXPECT_LE(ink.first - boxTop, 4);
        EXPECT_LE(boxBottom - ink.last, 5);
    }
}

TEST(CanvasText, FixedBoxCutsOverflowingText)
{
    const TextLayout text = layout("아주 긴 문장이 상자를 넘칩니다", 30, {60, 30});
    Canvas canvas(200, 200);
    canvas.drawText(text, AffineTransform::translation(50, 50));
    const InkRows ink = inkOf(canvas);
    ASSERT_GE(ink.first, 0);
    EXPECT_GE(ink.first, 200 - 50 - 30);
    EXPECT_LE(ink.last, 200 - 50 - 1);
    EXPECT_GE(ink.left, 50);
    EXPECT_LE(ink.right, 50 + 60 - 1);
}

TEST(CanvasText, ColourOutlineAndOpacity)
{
    const TextLayout text = layout("ㅎ", 40, {}, 3);
    Canvas canvas(80, 80);
    canvas.drawText(text, AffineTransform::translation(10, 10), TextDrawStyle{kWhite, kBlue, 255});
    bool sawFill = false, sawOutline = false;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            const Color4B p = canvas.pixelAt(x, y);
            sawFill |= p == kWhite;
            sawOutline |= p == kBlue;
            ASSERT_LE(p.r, p.a); // premultiplied stays valid
        }
    EXPECT_TRUE(sawFill);
    EXPECT_TRUE(sawOutline);

    Canvas faded(80, 80);
    faded.drawText(text, AffineTransform::translation(10, 10), TextDrawStyle{kWhite, kBlue, 100});
    // The faded label is the opaque one at 100/255: the outline does not show through the fill.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            const Color4B full = canvas.pixelAt(x, y), p = faded.pixelAt(x, y);
            ASSERT_NEAR(p.a, full.a * 100 / 255.0, 1.0);
            if (full == kWhite) {
                ASSERT_EQ(p, Color4B(100, 100, 100, 100));
            }
        }
}

TEST(CanvasText, ScaledAndRotatedLabelsInkTheirTransformedBox)
{
    const TextLayout text = layout("점수", 20);
    Canvas canvas(200, 200);
    // Scaled 2x about the box centre at (100, 100), then turned 90 degrees.
    canvas.drawText(text, nodeTransform(100, 100, 0.5f, 0.5f, text.size.width, text.size.height, 90, 2));
    const InkRows ink = inkOf(canvas);
    ASSERT_GE(ink.first, 0);
    // Standing upright now: about twice the height tall, twice the width... swapped.
    EXPECT_LE(ink.right - ink.left + 1, 2 * text.size.height + 1);
    EXPECT_GE(ink.last - ink.first + 1, 2 * text.size.width * 0.8);
    EXPECT_LE(ink.last - ink.first + 1, 2 * text.size.width + 1);
}

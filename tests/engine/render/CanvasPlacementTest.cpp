// Where things land: anchors, rotation, scale and texture rectangles through the transform.
#include "CanvasFixtures.h"

#include <gtest/gtest.h>

using namespace canvastest;
using engine::Size;

TEST(CanvasPlacement, AnchoredRectRotatesClockwiseAboutItsAnchor)
{
    Canvas canvas(40, 40);
    // 20 x 10, anchored at its centre at (20, 20), turned 90 degrees clockwise:
    // it stands 10 wide and 20 tall, and its left end now points up.
    const AffineTransform node = nodeTransform(20, 20, 0.5f, 0.5f, 20, 10, 90);
    canvas.fillRect(Size(20, 10), node, kBlue);
    canvas.fillRect(Size(5, 10), node, kRed); // the left end, in the node's own space

    EXPECT_EQ(atDesign(canvas, 15, 10), kBlue);  // bottom left corner of the standing bar
    EXPECT_EQ(atDesign(canvas, 24, 24), kBlue);
    EXPECT_EQ(atDesign(canvas, 14, 20), kClear); // just left of it
    EXPECT_EQ(atDesign(canvas, 25, 20), kClear); // just right
    EXPECT_EQ(atDesign(canvas, 20, 9), kClear);  // just below
    EXPECT_EQ(atDesign(canvas, 20, 30), kClear); // just above
    EXPECT_EQ(atDesign(canvas, 20, 27), kRed);   // the left end is on top
    EXPECT_EQ(atDesign(canvas, 20, 12), kBlue);
}

TEST(CanvasPlacement, UprightTextureCopiesTexelsExactly)
{
    const TestTexture texture(3, 2, [](int x, int y) {
        return Color4B(static_cast<unsigned char>(10 + x * 50), static_cast<unsigned char>(100 + y * 100), 7, 255);
    });
    // A fractional position snaps to whole pixels instead of blurring.
    for (const float offset : {0.0f, 0.3f, -0.3f}) {
        SCOPED_TRACE(offset);
        Canvas canvas(10, 10);
        canvas.drawTexture(*texture, texture.whole(), AffineTransform::translation(4 + offset, 3 - offset));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                // The picture's first row is its top: design row 3 + 1 - y.
                const Color4B expected(static_cast<unsigned char>(10 + x * 50),
                                       static_cast<unsigned char>(100 + y * 100), 7, 255);
                EXPECT_EQ(atDesign(canvas, 4 + x, 4 - y), expected) << x << "," << y;
            }
        EXPECT_EQ(atDesign(canvas, 3, 4), kClear);
        EXPECT_EQ(atDesign(canvas, 7, 4), kClear);
        EXPECT_EQ(atDesign(canvas, 4, 5), kClear);
        EXPECT_EQ(atDesign(canvas, 4, 2), kClear);
    }
}

TEST(CanvasPlacement, TextureRectangleSelectsPartOfThePicture)
{
    // Three columns red, green, blue; draw only the middle one.
    const TestTexture strip(3, 1, [](int x, int) { return x == 0 ? kRed : x == 1 ? kGreen : kBlue; });
    Canvas canvas(5, 5);
    canvas.drawTexture(*strip, engine::Rect(1, 0, 1, 1), AffineTransform::translation(2, 2));
    EXPECT_EQ(atDesign(canvas, 2, 2), kGreen);
    EXPECT_EQ(atDesign(canvas, 3, 2), kClear);
    // A rectangle reaching past the picture draws only what exists.
    Canvas other(8, 8);
    other.drawTexture(*strip, engine::Rect(2, 0, 5, 1), AffineTransform::translation(1, 1));
    EXPECT_EQ(atDesign(other, 1, 1), kBlue);
    EXPECT_EQ(atDesign(other, 2, 1), kClear);
}

TEST(CanvasPlacement, QuarterTurnMovesCornersWhereTheNodeSays)
{
    // 4 x 2 picture with a red top-left texel and a green bottom-right one.
    const TestTexture marked(4, 2, [](int x, int y) {
        if (x == 0 && y == 0)
            return kRed;
        if (x == 3 && y == 1)
            return kGreen;
        return kWhite;
    });
    Canvas canvas(12, 12);
    // Anchored at its bottom left at (4, 8), turned a quarter clockwise: the
    // bottom edge now runs down from (4, 8), the top-left corner is at the top right.
    canvas.drawTexture(*marked, marked.whole(), nodeTransform(4, 8, 0, 0, 4, 2, 90));
    EXPECT_EQ(atDesign(canvas, 5, 7), kRed);   // picture top left -> top right of the turned quad
    EXPECT_EQ(atDesign(canvas, 4, 4), kGreen); // picture bottom right -> bottom left
    EXPECT_EQ(atDesign(canvas, 4, 7), kWhite);
    EXPECT_EQ(atDesign(canvas, 6, 6), kClear);
    EXPECT_EQ(atDesign(canvas, 4, 3), kClear);
}

TEST(CanvasPlacement, ScaledTextureIsFilteredAndCoversItsScaledBox)
{
    const TestTexture ramp(2, 1, [](int x, int) { return x == 0 ? Color4B(0, 0, 0, 255) : kWhite; });
    Canvas canvas(10, 4);
    canvas.drawTexture(*ramp, ramp.whole(), nodeTransform(1, 1, 0, 0, 2, 1, 0, 2)); // 4 x 2 at (1, 1)
    // Left edge black, right edge white, and two mixed steps between.
    const int reds[] = {atDesign(canvas, 1, 1).r, atDesign(canvas, 2, 1).r, atDesign(canvas, 3, 1).r,
                        atDesign(canvas, 4, 1).r};
    EXPECT_EQ(reds[0], 0);
    EXPECT_NEAR(reds[1], 64, 2);
    EXPECT_NEAR(reds[2], 191, 2);
    EXPECT_EQ(reds[3], 255);
    EXPECT_EQ(atDesign(canvas, 2, 2), atDesign(canvas, 2, 1));
    EXPECT_EQ(atDesign(canvas, 5, 1), kClear);
    EXPECT_EQ(atDesign(canvas, 1, 3), kClear);
    EXPECT_EQ(atDesign(canvas, 1, 1).a, 255);
}

TEST(CanvasPlacement, MirroredSpriteIsExactAndDegenerateTransformsDrawNothing)
{
    const TestTexture strip(2, 1, [](int x, int) { return x == 0 ? kRed : kGreen; });
    Canvas canvas(6, 3);
    // Mirrored horizontally (scale x -1 about the left edge).
    canvas.drawTexture(*strip, strip.whole(),
                       AffineTransform::translation(4, 1).after(AffineTransform::scaling(-1, 1)));
    EXPECT_EQ(atDesign(canvas, 3, 1), kRed);
    EXPECT_EQ(atDesign(canvas, 2, 1), kGreen);

    Canvas untouched(6, 3);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    untouched.drawTexture(*strip, strip.whole(), AffineTransform::scaling(0, 1));
    untouched.drawTexture(*strip, strip.whole(), AffineTransform::translation(nan, 0));
    untouched.fillRect(Size(3, 3), AffineTransform::scaling(nan, nan), kRed);
    untouched.fillRect(Size(-3, 3), AffineTransform::identity(), kRed);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(untouched.pixelAt(x, y), kClear);
}

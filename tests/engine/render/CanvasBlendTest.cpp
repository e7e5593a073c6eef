// Premultiplied blending, opacity, tint, clipping and the progress bar.
#include "CanvasFixtures.h"

#include "engine/image/Image.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace canvastest;
using engine::Size;
using engine::TextureDrawStyle;

// Checks blended pixels on tiny canvases, where the expected colours can be worked out by hand.
// Colours go in with straight alpha, as fillRect arguments or through solid(), which premultiplies
// them into a texture; pixelAt and atDesign read premultiplied values back, atDesign counting rows
// from the bottom. Table cases build a fresh canvas each, so nothing blended by one shows in the
// next, while the clip test depends on its order of pushes, draws and pops. The last test sends a
// canvas through a PNG file and compares what comes back.
TEST(CanvasBlend, HalfTransparentOverOpaqueAndOverNothing)
{
    struct Case {
        const char* name;
        Color4B below;
        Color4B expected;
    };
    // Red at alpha 128 is stored as (128, 0, 0, 128); over blue it keeps 127/255 of the blue.
    const Case cases[] = {
        {"over opaque blue", kBlue, Color4B(128, 0, 127, 255)},
        {"over nothing", kClear, Color4B(128, 0, 0, 128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wide enough for the vector loop and its scalar tail.
        Canvas filled(7, 1), textured(7, 1);
        filled.clear(c.below);
        textured.clear(c.below);
        filled.fillRect(Size(7, 1), AffineTransform::identity(), Color4B(255, 0, 0, 128));
        const TestTexture half = solid(7, 1, Color4B(255, 0, 0, 128));
        textured.drawTexture(*half, half.whole(), AffineTransform::identity());
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(filled.pixelAt(x, 0), c.expected) << x;
            EXPECT_EQ(textured.pixelAt(x, 0), c.expected) << x;
        }
    }
}

TEST(CanvasBlend, OpacityAndTintMultiplyTheTexture)
{
    const TestTexture white = solid(5, 1, kWhite);
    struct Case {
        uint8_t opacity;
        engine::Color3B tint;
        Color4B expected; // over nothing, premultiplied
    };
    // Opacity scales all four channels, tint only the colour ones. In the third row green is 255 *
    // 128/255 * 128/255, about 64.25, stored as 64, while alpha stays at 128.
    const Case cases[] = {
        {255, {255, 128, 0}, Color4B(255, 128, 0, 255)},
        {128, {255, 255, 255}, Color4B(128, 128, 128, 128)},
        {128, {255, 128, 0}, Color4B(128, 64, 0, 128)},
        {0, {255, 255, 255}, kClear},
    };
    for (const Case& c : cases) {
        // The cast matters: a uint8_t would be streamed as a character, not a number.
        SCOPED_TRACE(testing::Message() << int(c.opacity) << " " << int(c.tint.g));
        Canvas canvas(5, 1);
        canvas.drawTexture(*white, white.whole(), AffineTransform::identity(), TextureDrawStyle{c.opacity, c.tint});
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(canvas.pixelAt(x, 0), c.expected) << x;
    }
    // A dimmed backdrop: black at alpha 190 over white leaves 65/255 of it.
    Canvas backdrop(3, 3);
    backdrop.clear(kWhite);
    backdrop.fillRect(Size(3, 3), AffineTransform::identity(), Color4B(0, 0, 0, 190));
    EXPECT_EQ(backdrop.pixelAt(1, 1), Color4B(65, 65, 65, 255));
    // Layer opacity multiplies the colour's own alpha.
    backdrop.clear(kClear);
    // 190 * 128/255 is about 95.4, stored as 95. The clear before it matters: over the opaque
    // white, alpha would come out as 255 whatever the opacity.
    backdrop.fillRect(Size(3, 3), AffineTransform::identity(), Color4B(0, 0, 0, 190), 128);
    EXPECT_EQ(backdrop.pixelAt(1, 1).a, 95);
}

TEST(CanvasBlend, ClipStackLimitsEveryKindOfDraw)
{
    Canvas canvas(20, 20);
    const TestTexture red = solid(20, 20, kRed);
    canvas.pushClip(Size(10, 10), AffineTransform::translation(5, 5)); // design x, y in [5, 15)
    canvas.pushClip(Size(20, 20), AffineTransform::translation(10, 0)); // and x >= 10
    EXPECT_EQ(canvas.clipDepth(), 2u);
    // The texture covers the whole canvas, so the clips alone decide what is drawn: x in [10, 15)
    // and y in [5, 15). The checks below sit on both sides of each edge.
    canvas.drawTexture(*red, red.whole(), AffineTransform::identity());
    EXPECT_EQ(atDesign(canvas, 10, 5), kRed);
    EXPECT_EQ(atDesign(canvas, 14, 14), kRed);
    EXPECT_EQ(atDesign(canvas, 9, 10), kClear);
    EXPECT_EQ(atDesign(canvas, 15, 10), kClear);
    EXPECT_EQ(atDesign(canvas, 12, 4), kClear);
    EXPECT_EQ(atDesign(canvas, 12, 15), kClear);

    // Back to the first clip alone, so x from 5 to 9 can be drawn again.
    canvas.popClip();
    // Rotated content is clipped too (it takes the general path).
    canvas.drawTexture(*red, red.whole(), nodeTransform(10, 10, 0.5f, 0.5f, 20, 20, 30));
    // Opaque green hides whatever the rotated draw left inside the clip. The two clear pixels
    // checked below lie outside it, so they cover both draws.
    canvas.fillRect(Size(20, 20), AffineTransform::identity(), kGreen);
    EXPECT_EQ(atDesign(canvas, 5, 5), kGreen);
    EXPECT_EQ(atDesign(canvas, 4, 10), kClear);
    EXPECT_EQ(atDesign(canvas, 10, 16), kClear);
    canvas.popClip();
    canvas.popClip(); // one too many is harmless
    // This pixel lies outside both former clips, so blue here shows that no clipping is left.
    canvas.fillRect(Size(1, 1), AffineTransform::identity(), kBlue);
    EXPECT_EQ(atDesign(canvas, 0, 0), kBlue);
}

TEST(CanvasBlend, ProgressBarFillsFromTheLeft)
{
    const TestTexture bar = solid(10, 2, kRed);
    struct Case {
        float percent;
        int filledColumns;
    };
    // Percentages outside 0 to 100 act like the nearer end: 130 fills all ten columns and -5 fills
    // none.
    for (const Case c : {Case{0, 0}, Case{50, 5}, Case{100, 10}, Case{130, 10}, Case{-5, 0}}) {
        SCOPED_TRACE(c.percent);
        Canvas canvas(14, 4);
        canvas.drawProgressBar(*bar, bar.whole(), c.percent, AffineTransform::translation(2, 1));
        for (int x = 0; x < 14; ++x) {
            // The bar starts at column 2, so 50 percent fills columns 2 to 6. Columns 12 and 13
            // lie past its right end and would show an overfill at 130.
            const bool inside = x >= 2 && x < 2 + c.filledColumns;
            EXPECT_EQ(atDesign(canvas, x, 1), inside ? kRed : kClear) << x;
            EXPECT_EQ(atDesign(canvas, x, 2), inside ? kRed : kClear) << x;
        }
        EXPECT_EQ(atDesign(canvas, 3, 3), kClear);
    }
    // A scaled bar still shows the left half at half.
    Canvas scaled(30, 6);
    // Doubled, the 10 x 2 bar covers 20 x 4, so half of it ends after column 9.
    scaled.drawProgressBar(*bar, bar.whole(), 50, nodeTransform(0, 0, 0, 0, 10, 2, 0, 2));
    EXPECT_EQ(atDesign(scaled, 9, 1), kRed);
    EXPECT_EQ(atDesign(scaled, 10, 1), kClear);
    // A one-texel strip stretched across fills its share of the stretch.
    const TestTexture strip = solid(1, 2, kRed);
    // 45 percent of 20 columns is 9. Cutting at whole texels could only give 0 or 20 here, so the
    // cut has to fall inside the single texel.
    for (const Case c : {Case{25, 5}, Case{45, 9}, Case{90, 18}}) {
        SCOPED_TRACE(c.percent);
        Canvas canvas(20, 2);
        canvas.drawProgressBar(*strip, strip.whole(), c.percent, AffineTransform::scaling(20, 1));
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(atDesign(canvas, x, 0), x < c.filledColumns ? kRed : kClear) << x;
    }
}

TEST(CanvasBlend, ScreenshotPngKeepsAlpha)
{
    Canvas canvas(6, 4);
    canvas.clear(Color4B(0, 0, 0, 0));
    canvas.fillRect(Size(3, 4), AffineTransform::identity(), Color4B(0, 128, 255, 100));
    // The picture now holds three kinds of alpha: a translucent left half, an opaque block at the
    // upper right and untouched clear pixels below that block.
    canvas.fillRect(Size(2, 2), AffineTransform::translation(3, 2), kRed);
    const std::string path = (std::filesystem::temp_directory_path() / "bl_canvas_shot.png").string();
    ASSERT_TRUE(canvas.savePng(path));
    const auto image = engine::Image::fromFile(path);
    // Removed before the remaining checks, so a failure in one of them leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), 6);
    ASSERT_EQ(image->height(), 4);
    EXPECT_EQ(image->pixels(), canvas.toImage().pixels());
}

/*
 * Renders small canvases with draw lambdas and reads the pixels back. It checks that the lambda
 * runs only for the first frame or after invalidate(), and that clip and colour mask do not carry
 * over into the next frame.
 */
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

using engine::Canvas;
using engine::Color4B;
using engine::Renderer;

TEST(Renderer, UnchangedFrameTouchesNoPixel)
{
    Renderer renderer(8, 8);
    int draws = 0;
    auto draw = [&](Canvas& canvas) {
        ++draws;
        canvas.fillRect({8, 8}, engine::AffineTransform::identity(), Color4B(0, 255, 0, 255));
    };
    EXPECT_TRUE(renderer.renderFrame(draw));
    EXPECT_EQ(draws, 1);

    // Mark a pixel behind the renderer's back: an idle frame must leave it.
    renderer.frame().pixels()[0] = 0x12345678u;
    EXPECT_FALSE(renderer.renderFrame(draw));
    EXPECT_FALSE(renderer.renderFrame(draw));
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(renderer.frame().pixels()[0], 0x12345678u);

    renderer.invalidate();
    EXPECT_TRUE(renderer.renderFrame(draw));
    EXPECT_EQ(renderer.frame().pixelAt(0, 0), Color4B(0, 255, 0, 255));
    // Four renderFrame calls were made, but only the two that returned true count.
    EXPECT_EQ(renderer.framesDrawn(), 2u);
}

TEST(Renderer, EachFrameStartsFromACleanState)
{
    Renderer renderer(4, 4);
    renderer.renderFrame([](Canvas& canvas) {
        canvas.pushClipPixels(0, 0, 1, 1); // left unbalanced on purpose
        canvas.setColorMask({false, false, false, false});
    });
    renderer.invalidate();
    renderer.renderFrame([](Canvas& canvas) {
        canvas.fillRect({4, 4}, engine::AffineTransform::identity(), Color4B(255, 0, 0, 255));
    });
    // Pixel (3, 3) lies outside the 1x1 clip, so a clip or mask that survived would leave it
    // unpainted.
    EXPECT_EQ(renderer.frame().pixelAt(3, 3), Color4B(255, 0, 0, 255));
    EXPECT_EQ(renderer.frame().clipDepth(), 0u);
}

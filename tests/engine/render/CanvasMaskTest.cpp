// Colour write masks and read-back: the pieces a pixel-exact sprite collision
// check is built from (one sprite into red only, the other into green only,
// then look for pixels that have both).
#include "CanvasFixtures.h"

#include <gtest/gtest.h>

using namespace canvastest;
using engine::ColorMask;
using engine::Size;

TEST(CanvasMask, MaskedChannelsKeepTheirValues)
{
    Canvas canvas(6, 2);
    canvas.clear(Color4B(100, 200, 50, 255));
    canvas.setColorMask({true, false, false, false});
    canvas.fillRect(Size(6, 2), AffineTransform::identity(), kWhite);
    EXPECT_EQ(canvas.pixelAt(5, 1), Color4B(255, 200, 50, 255));
    canvas.setColorMask({false, true, false, true});
    canvas.clear(Color4B(1, 2, 3, 0));
    EXPECT_EQ(canvas.pixelAt(0, 0), Color4B(255, 0, 50, 0));
    canvas.setColorMask(ColorMask::all());
    canvas.clear(kClear);
    EXPECT_EQ(canvas.pixelAt(0, 0), kClear);
}

namespace {

// A 10 x 10 white sprite whose left half is transparent.
TestTexture halfRing()
{
    return TestTexture(10, 10, [](int x, int) { return x < 5 ? kClear : kWhite; });
}

bool pixelsOverlap(const Texture& a, engine::Vec2 atA, const Texture& b, engine::Vec2 atB)
{
    Canvas target(40, 40);
    target.clear(kClear);
    const engine::Rect whole(0, 0, 10, 10);
    target.setColorMask({true, false, false, false});
    target.drawTexture(a, whole, AffineTransform::translation(atA.x, atA.y));
    target.setColorMask({false, true, false, false});
    target.drawTexture(b, whole, AffineTransform::translation(atB.x, atB.y));
    target.setColorMask(ColorMask::all());
    // Read back only where the two boxes overlap, as the collision check does.
    const int x0 = static_cast<int>(std::max(atA.x, atB.x)), x1 = static_cast<int>(std::min(atA.x, atB.x) + 10);
    const int top0 = 40 - static_cast<int>(std::min(atA.y, atB.y) + 10),
              top1 = 40 - static_cast<int>(std::max(atA.y, atB.y));
    const auto bytes = target.readPixels(x0, top0, x1 - x0, top1 - top0);
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        if (bytes[i] != 0 && bytes[i + 1] != 0)
            return true;
    return false;
}

} // namespace

TEST(CanvasMask, OverlapFoundOnlyWhereBothSpritesAreOpaque)
{
    const TestTexture solidSprite = solid(10, 10, kWhite);
    const TestTexture half = halfRing();
    struct Case {
        const char* name;
        const TestTexture& second;
        engine::Vec2 a, b;
        bool expected;
    };
    const Case cases[] = {
        {"opaque boxes overlapping at a corner", solidSprite, {5, 5}, {12, 12}, true},
        // The boxes overlap by four columns, all in the half sprite's clear half.
        {"boxes overlap only over the clear half", half, {14, 5}, {20, 5}, false},
        {"moved so the opaque halves meet", half, {14, 5}, {16, 5}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pixelsOverlap(*solidSprite, c.a, *c.second, c.b), c.expected);
    }
}

TEST(CanvasMask, SilhouetteCountsDarkOpaquePixels)
{
    // Premultiplied black has no red to write: drawn as a silhouette, its shape does.
    const TestTexture dark = TestTexture(4, 1, [](int x, int) {
        return Color4B(0, 0, 0, x == 0 ? 0 : x == 1 ? 128 : 255);
    });
    Canvas target(4, 1);
    target.setColorMask({true, false, false, false});
    target.drawTexture(*dark, dark.whole(), AffineTransform::identity());
    EXPECT_EQ(target.pixelAt(3, 0).r, 0);
    engine::TextureDrawStyle shape;
    shape.silhouette = true;
    target.drawTexture(*dark, dark.whole(), AffineTransform::identity(), shape);
    EXPECT_EQ(target.pixelAt(0, 0), kClear);
    EXPECT_EQ(target.pixelAt(1, 0), Color4B(128, 0, 0, 0));
    EXPECT_EQ(target.pixelAt(3, 0), Color4B(255, 0, 0, 0));
}

TEST(CanvasMask, ReadBackIsClampedToTheCanvas)
{
    Canvas canvas(4, 4);
    canvas.clear(kRed);
    EXPECT_EQ(canvas.readPixels(2, 2, 10, 10).size(), 2u * 2u * 4u);
    EXPECT_TRUE(canvas.readPixels(-5, -5, 3, 3).empty());
    const auto one = canvas.readPixels(3, 0, 1, 1);
    EXPECT_EQ(one, (std::vector<unsigned char>{255, 0, 0, 255}));
    EXPECT_EQ(canvas.pixelAt(-1, 0), kClear);
}

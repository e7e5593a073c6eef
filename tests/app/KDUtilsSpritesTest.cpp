#include "app/KDUtils.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/image/PixelFormat.h"
#include "engine/image/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using engine::Sprite;
using engine::Vec2;

namespace {

using Shape = std::function<bool(int x, int y)>; // opaque at picture pixel (x, y), y down

// The pictures the cases are made of, 10 x 10 unless said otherwise.
const Shape kSolid = [](int, int) { return true; };
// A diamond touching the middle of each edge: the four corners are clear.
const Shape kDiamond = [](int x, int y) { return std::fabs(x - 4.5f) + std::fabs(y - 4.5f) <= 5; };
const Shape kLeftHalf = [](int x, int) { return x < 5; };

class KDUtilsSpritesTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Director::getInstance().reset(); }
    void TearDown() override
    {
        engine::Director::getInstance().reset();
        engine::AutoreleasePool::current().drain();
    }

    // A sprite of the shape in `color` (opaque pixels) centred at `centre`.
    static Sprite* sprite(const Shape& shape, Vec2 centre, int width = 10, int height = 10,
                          engine::Color3B color = engine::Color3B::white())
    {
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (shape(x, y))
                    pixels[static_cast<size_t>(y) * width + x] =
                        engine::pixel::premultiply(color.r, color.g, color.b, 255);
        Sprite* made = Sprite::createWithTexture(engine::Texture::create(width, height, std::move(pixels)));
        made->setPosition(centre);
        return made;
    }
};

TEST_F(KDUtilsSpritesTest, PixelPerfectCountsOnlyPixelsOpaqueInBoth)
{
    struct Case {
        const char* name;
        Sprite* a;
        Sprite* b;
        bool boxes;     // without pixelPerfect
        bool pixels;    // with it
    };
    auto* flipped = sprite(kLeftHalf, Vec2(13, 5)); // opaque on its right once flipped
    flipped->setFlippedX(true);
    auto* movedParent = engine::Node::create();
    movedParent->setPosition(200, 200);
    auto* child = sprite(kSolid, Vec2(-195, -195)); // world centre (5, 5)
    movedParent->addChild(child);

    const Case cases[] = {
        {"opaque boxes overlapping", sprite(kSolid, {5, 5}), sprite(kSolid, {10, 10}), true, true},
        {"diamonds meeting at their clear corners", sprite(kDiamond, {5, 5}), sprite(kDiamond, {12, 12}), true, false},
        {"diamonds overlapping at their tips", sprite(kDiamond, {5, 5}), sprite(kDiamond, {13, 5}), true, true},
        {"one pixel of overlap", sprite(kSolid, {5, 5}), sprite(kSolid, {14, 14}), true, true},
        {"edges touching, no pixel shared", sprite(kSolid, {5, 5}), sprite(kSolid, {15, 5}), true, false},
        {"apart", sprite(kSolid, {5, 5}), sprite(kSolid, {16, 5}), false, false},
        {"black opaque pictures are solid too", sprite(kSolid, {5, 5}, 10, 10, engine::Color3B::black()),
         sprite(kSolid, {8, 8}, 10, 10, engine::Color3B::black()), true, true},
        {"opaque half of a sprite over the other", sprite(kSolid, {5, 5}), sprite(kLeftHalf, {13, 5}), true, true},
        {"the same sprite flipped: its clear half over the other", sprite(kSolid, {5, 5}), flipped, true, false},
        {"a child of a moved parent, by its world place", child, sprite(kSolid, {12, 5}), true, true},
        {"overlap outside the window", sprite(kSolid, {-30, 5}), sprite(kSolid, {-25, 5}), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KDUtils::areSpritesColliding(c.a, c.b, false), c.boxes);
        EXPECT_EQ(KDUtils::areSpritesColliding(c.a, c.b, true), c.pixels);
        EXPECT_EQ(KDUtils::areSpritesColliding(c.b, c.a, true), c.pixels) << "the order of the sprites";
    }
    EXPECT_FALSE(KDUtils::areSpritesColliding(nullptr, cases[0].a, false));
}

TEST_F(KDUtilsSpritesTest, PixelPerfectFollowsRotationAndScale)
{
    // A 20 x 4 bar about (50, 50); turned 45 degrees clockwise it runs from
    // the top left to the bottom right, and its box grows to about 17 x 17.
    auto* bar = sprite(kSolid, {50, 50}, 20, 4);
    auto* offTheBar = sprite(kSolid, {56, 56}, 3, 3);  // across the turned bar's side
    auto* onTheBar = sprite(kSolid, {56, 44}, 3, 3);   // along it
    EXPECT_FALSE(KDUtils::areSpritesColliding(bar, offTheBar, false)) << "upright, the boxes are apart";
    bar->setRotation(45);
    EXPECT_TRUE(KDUtils::areSpritesColliding(bar, offTheBar, false));
    EXPECT_FALSE(KDUtils::areSpritesColliding(bar, offTheBar, true)) << "inside the box, beside the bar";
    EXPECT_TRUE(KDUtils::areSpritesColliding(bar, onTheBar, true));
    EXPECT_FALSE(KDUtils::areSpritesColliding(bar, sprite(kSolid, {44, 44}, 3, 3), true)) << "the other side";

    // A diamond scaled 3 times covers (35, 35) .. (65, 65) with clear corners.
    auto* diamond = sprite(kDiamond, {50, 50});
    auto* nearTopTip = sprite(kSolid, {50, 63}, 2, 2);
    auto* inTheCorner = sprite(kSolid, {63, 63}, 2, 2);
    EXPECT_FALSE(KDUtils::areSpritesColliding(diamond, nearTopTip, true)) << "unscaled, it does not reach";
    diamond->setScale(3);
    EXPECT_TRUE(KDUtils::areSpritesColliding(diamond, nearTopTip, true));
    EXPECT_TRUE(KDUtils::areSpritesColliding(diamond, inTheCorner, false));
    EXPECT_FALSE(KDUtils::areSpritesColliding(diamond, inTheCorner, true));
    diamond->setScale(3, 1);
    EXPECT_FALSE(KDUtils::areSpritesColliding(diamond, nearTopTip, true)) << "squashed below the probe";
}

TEST_F(KDUtilsSpritesTest, IntersectsSpriteShrinksEachBoxAboutItsCentre)
{
    struct Case {
        float gap; // between the centres, along x
        float fa, fb;
        bool expected;
    };
    // Both sprites are 10 x 10: half sizes are 10 / factor.
    const Case cases[] = {
        // A table laid out by hand, its comments beside their rows.
        // clang-format off
        {10, 2, 2, true},  {10.5f, 2, 2, false}, // factor 2 keeps the boxes: touching counts
        {5, 4, 4, true},   {5.5f, 4, 4, false},  // factor 4 halves them
        {7.5f, 2, 4, true}, {8, 2, 4, false},    // each box by its own factor
        {20, 1, 1, true},  {0, 0, 2, false},     {0, -2, 2, false}, {0, 2, NAN, false},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "gap " << c.gap << " factors " << c.fa << ", " << c.fb);
        EXPECT_EQ(KDUtils::intersectsSprite(sprite(kSolid, {100, 100}), sprite(kSolid, {100 + c.gap, 100}), c.fa, c.fb),
                  c.expected);
        EXPECT_EQ(KDUtils::intersectsSprite(sprite(kSolid, {100, 100}), sprite(kSolid, {100, 100 - c.gap}), c.fa, c.fb),
                  c.expected)
            << "the same along y";
    }
    EXPECT_FALSE(KDUtils::intersectsSprite(nullptr, nullptr, 2, 2));
}

TEST(KDUtilsGeometry, DistanceAndAngleInDegrees)
{
    EXPECT_FLOAT_EQ(KDUtils::getDistance(Vec2(1, 2), Vec2(4, 6)), 5);
    EXPECT_FLOAT_EQ(KDUtils::getDistance(Vec2(-3, 0), Vec2(-3, 0)), 0);
    struct Case {
        float x2, y2, degrees;
    };
    // From (1, 1): atan2 of the difference, counter-clockwise from +x, in -180 .. 180.
    const Case cases[] = {{2, 2, 45}, {1, 3, 90}, {-1, 1, 180}, {1, -1, -90}, {0, 0, -135}, {1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "to " << c.x2 << ", " << c.y2);
        EXPECT_NEAR(KDUtils::getAngle(1, 1, c.x2, c.y2), c.degrees, 1e-4);
    }
}

} // namespace

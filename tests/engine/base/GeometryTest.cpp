/*
 * Pins down the conventions of the 2D transforms: turning direction, order of composition,
 * inversion, and which points a rectangle contains.
 */
#include "engine/base/Geometry.h"

#include <gtest/gtest.h>

namespace {

using engine::AffineTransform;
using engine::Vec2;

TEST(GeometryTest, RotationIsClockwiseAndComposesInOrder)
{
    // A quarter turn clockwise takes the x axis to minus y.
    const Vec2 p = AffineTransform::rotationDegrees(90).apply({1, 0});
    EXPECT_NEAR(p.x, 0, 1e-5);
    EXPECT_NEAR(p.y, -1, 1e-5);

    // Scale first, then move: (1, 1) -> (2, 3) -> (12, 23).
    const auto t = AffineTransform::translation(10, 20).after(AffineTransform::scaling(2, 3));
    EXPECT_EQ(t.apply({1, 1}), Vec2(12, 23));
    // The inverse undoes the move before the scale: (12 - 10) / 2 = 1 and (23 - 20) / 3 = 1.
    const Vec2 back = t.inverted().apply({12, 23});
    EXPECT_NEAR(back.x, 1, 1e-5);
    EXPECT_NEAR(back.y, 1, 1e-5);
}

TEST(GeometryTest, RectContainsItsEdgesAndBoundsRotatedRects)
{
    const engine::Rect r(0, 0, 10, 20);
    EXPECT_TRUE(r.containsPoint({10, 20}));
    EXPECT_FALSE(r.containsPoint({10.01f, 5}));
    // The corner (10, 20) turns to (20, -10), so the box spans x 0 to 20 and y -10 to 0: width and
    // height swap.
    const auto box = AffineTransform::rotationDegrees(90).applyToRect(r);
    EXPECT_NEAR(box.size.width, 20, 1e-4);
    EXPECT_NEAR(box.size.height, 10, 1e-4);
}

} // namespace

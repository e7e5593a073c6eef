/*
 * Small value types for positions, sizes, rectangles, colours and affine transforms, used by copy
 * and compared member by member. Rect builds on Vec2 and Size and derives its edges from them.
 * AffineTransform maps points with apply(), chains transforms with after() and undoes them with
 * inverted(); applyToRect() passes a rectangle's corners through apply() and boxes the result.
 */
#pragma once

#include <cmath>

namespace engine {

// Points and sizes are in design units (720 x 1280, origin bottom left) unless
// a function says otherwise.
struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_)
        : x(x_)
        , y(y_)
    {
    }

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Compares floats exactly, without tolerance, so two results computed in different ways may
    // differ.
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::hypot(x, y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
};

struct Size {
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h)
        : width(w)
        , height(h)
    {
    }
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h)
        : origin(x, y)
        , size(w, h)
    {
    }
    constexpr Rect(Vec2 o, Size s)
        : origin(o)
        , size(s)
    {
    }
    constexpr bool operator==(const Rect&) const = default;

    constexpr float minX() const { return origin.x; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr float midX() const { return origin.x + size.width / 2; }
    constexpr float midY() const { return origin.y + size.height / 2; }
    constexpr bool containsPoint(Vec2 p) const
    {
        // All four edges count as inside: a rectangle from 0 to 10 contains 10, and so does a
        // neighbour that starts at 10.
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    constexpr bool intersectsRect(const Rect& r) const
    {
        // Tests for a gap on either axis and negates it. Rectangles that merely touch, such as 0
        // to 10 and 10 to 20, therefore intersect.
        return !(maxX() < r.minX() || r.maxX() < minX() || maxY() < r.minY() || r.maxY() < minY());
    }
};

struct Color3B {
    unsigned char r = 255;
    unsigned char g = 255;
    unsigned char b = 255;

    constexpr Color3B() = default;
    constexpr Color3B(unsigned char r_, unsigned char g_, unsigned char b_)
        : r(r_)
        , g(g_)
        , b(b_)
    {
    }
    constexpr bool operator==(const Color3B&) const = default;

    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
};

struct Color4B {
    // The defaults give opaque white.
    unsigned char r = 255;
    unsigned char g = 255;
    unsigned char b = 255;
    unsigned char a = 255;

    constexpr Color4B() = default;
    constexpr Color4B(unsigned char r_, unsigned char g_, unsigned char b_, unsigned char a_)
        : r(r_)
        , g(g_)
        , b(b_)
        , a(a_)
    {
    }
    constexpr Color4B(Color3B c, unsigned char a_)
        : r(c.r)
        , g(c.g)
        , b(c.b)
        , a(a_)
    {
    }
    constexpr bool operator==(const Color4B&) const = default;
};

// A 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // (a, b) is where the x axis goes and (c, d) where the y axis goes. The brace lists below
    // depend on this order of members: a, b, c, d, tx, ty.
    float a = 1, b = 0, c = 0, d = 1;
    float tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Clockwise rotation in degrees, the way nodes rotate on screen.
    static AffineTransform rotationDegrees(float degrees)
    {
        // With y pointing up, a positive angle turns counterclockwise, hence the minus. For 90
        // degrees cs is about 0 and sn is -1, so (0, 1) goes to (1, 0): up turns to the right.
        const float radians = -degrees * 3.14159265358979323846f / 180.0f;
        const float cs = std::cos(radians), sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0, 0};
    }

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

    // The transform that applies `first`, then this one.
    constexpr AffineTransform after(const AffineTransform& first) const
    {
        // Order matters: translation(10, 0).after(scaling(2, 2)) takes (1, 1) to (2, 2) and then
        // (12, 2), while the reverse order gives (22, 2).
        return {a * first.a + c * first.b, b * first.a + d * first.b,        a * first.c + c * first.d,
                b * first.c + d * first.d, a * first.tx + c * first.ty + tx, b * first.tx + d * first.ty + ty};
    }

    AffineTransform inverted() const
    {
        const float det = a * d - b * c;
        // A transform that flattens the plane, such as a scale of 0 on one axis, has no inverse.
        // The identity is returned instead, so callers get no sign of it.
        if (det == 0)
            return identity();
        const float inv = 1.0f / det;
        // For a scale of 2 with tx = 10, det is 4 and inv 0.25, which gives a scale of 0.5 and tx
        // = -5; x = 12 goes back to 1.
        return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }

    // The bounding box of `r` after the transform.
    Rect applyToRect(const Rect& r) const;

    constexpr bool operator==(const AffineTransform&) const = default;
};

inline Rect AffineTransform::applyToRect(const Rect& r) const
{
    // All four corners are needed, since rotation or a negative scale changes which one is
    // outermost. Turning a 4 x 2 rectangle at the origin by 90 degrees gives origin (0, -4) and
    // size 2 x 4.
    const Vec2 p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}), apply({r.minX(), r.maxY()}),
                       apply({r.maxX(), r.maxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::fmin(minX, q.x);
        maxX = std::fmax(maxX, q.x);
        minY = std::fmin(minY, q.y);
        maxY = std::fmax(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace engine

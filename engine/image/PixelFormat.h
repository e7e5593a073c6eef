#pragma once

#include <cstdint>

namespace engine::pixel {

// A pixel word holds the bytes R, G, B, A in memory order; on the little-endian
// machines we build for that is A in the top byte.
constexpr uint32_t pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r | (g << 8) | (b << 16) | (a << 24);
}
constexpr uint32_t red(uint32_t p)
{
    return p & 0xff;
}
constexpr uint32_t green(uint32_t p)
{
    return (p >> 8) & 0xff;
}
constexpr uint32_t blue(uint32_t p)
{
    return (p >> 16) & 0xff;
}
constexpr uint32_t alpha(uint32_t p)
{
    return p >> 24;
}

// x * y / 255, rounded, exact for bytes.
constexpr uint32_t mulDiv255(uint32_t x, uint32_t y)
{
    const uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

constexpr uint32_t premultiply(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return pack(mulDiv255(r, a), mulDiv255(g, a), mulDiv255(b, a), a);
}

// Back to straight alpha, for files.
constexpr uint32_t unpremultiply(uint32_t p)
{
    const uint32_t a = alpha(p);
    if (a == 0)
        return 0;
    if (a == 255)
        return p;
    auto channel = [a](uint32_t c) { return c >= a ? 255u : (c * 255 + a / 2) / a; };
    return pack(channel(red(p)), channel(green(p)), channel(blue(p)), a);
}

} // namespace engine::pixel

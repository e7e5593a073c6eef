/*
 * Fills a run of output pixels by walking a straight line through a source picture, taking either
 * the nearest texel or a mix of the four around the point. The walk's start and step become 16.16
 * fixed point once per run, and each pixel then adds the step. Clamping is done on each read and
 * not on the walk, so a point just outside the source rectangle repeats its edge texel. The
 * rectangle must hold at least one column and one row.
 */
#include "engine/render/Sampling.h"

#include <algorithm>

namespace engine::sampling {

namespace {

// 16.16 fixed point: the inner loops add, shift and mask only.
constexpr int64_t kOne = 1 << 16;

int64_t toFixed(double value)
{
    // The cast cuts toward zero, so half a unit is added away from zero to round negative steps
    // like positive ones.
    return static_cast<int64_t>(value * kOne + (value < 0 ? -0.5 : 0.5));
}

struct Tap {
    int first;
    int second;
    uint32_t weight; // of `second`, 0..255
};

// The two source columns (or rows) around a coordinate and the share of the
// second, with the picture's edge pixels repeated.
inline Tap tapAt(int64_t fixed, int low, int high)
{
    // Texel centres lie at .5, so half a texel comes off first. A coordinate of 3.75 becomes 3.25:
    // first is 3 and weight is 64 of 256.
    const int64_t shifted = fixed - kOne / 2;
    int first = static_cast<int>(shifted >> 16);
    uint32_t weight = static_cast<uint32_t>((shifted >> 8) & 0xff);
    if (first < low) {
        first = low;
        weight = 0;
    } else if (first >= high - 1) {
        // The last texel has no right neighbour, so it stands alone with weight 0.
        first = high - 1;
        weight = 0;
    }
    // With weight 0 both taps name the same texel, which keeps second below high.
    return {first, weight ? first + 1 : first, weight};
}

inline int nearestIndex(int64_t fixed, int low, int high)
{
    return std::clamp(static_cast<int>(fixed >> 16), low, high - 1);
}

inline uint64_t expand(uint32_t p)
{
    uint64_t x = p;
    // Spreads the bytes into 16-bit lanes: 0x44332211 becomes 0x0044003300220011.
    x = (x | (x << 16)) & 0x0000ffff0000ffffull;
    x = (x | (x << 8)) & 0x00ff00ff00ff00ffull;
    return x;
}

inline uint32_t compress(uint64_t x)
{
    x &= 0x00ff00ff00ff00ffull;
    x = (x | (x >> 8)) & 0x0000ffff0000ffffull;
    x = (x | (x >> 16)) & 0x00000000ffffffffull;
    return static_cast<uint32_t>(x);
}

inline uint64_t mix(uint64_t a, uint64_t b, uint32_t weight)
{
    // The weights add up to 256, so a lane reaches at most 255 * 256 = 65280 and cannot carry into
    // the next. The mask drops fraction bits shifted in from the lane above.
    return ((a * (256 - weight) + b * weight) >> 8) & 0x00ff00ff00ff00ffull;
}

} // namespace

void nearestRgba(uint32_t* out, int count, const Source& source, const Walk& walk)
{
    const auto* pixels = static_cast<const uint32_t*>(source.pixels);
    int64_t u = toFixed(walk.u), v = toFixed(walk.v);
    // A rounded step is off by at most 1/131072 texel, which adds up to about 0.006 texel over 720
    // pixels.
    const int64_t du = toFixed(walk.du), dv = toFixed(walk.dv);
    for (int i = 0; i < count; ++i, u += du, v += dv) {
        const int x = nearestIndex(u, source.x0, source.x1), y = nearestIndex(v, source.y0, source.y1);
        // The row is widened before the multiply, so a large picture does not overflow int.
        out[i] = pixels[static_cast<size_t>(y) * source.stride + x];
    }
}

void bilinearRgba(uint32_t* out, int count, const Source& source, const Walk& walk)
{
    const auto* pixels = static_cast<const uint32_t*>(source.pixels);
    int64_t u = toFixed(walk.u), v = toFixed(walk.v);
    const int64_t du = toFixed(walk.du), dv = toFixed(walk.dv);
    for (int i = 0; i < count; ++i, u += du, v += dv) {
        const Tap tx = tapAt(u, source.x0, source.x1), ty = tapAt(v, source.y0, source.y1);
        const uint32_t* top = pixels + static_cast<size_t>(ty.first) * source.stride;
        const uint32_t* bottom = pixels + static_cast<size_t>(ty.second) * source.stride;
        // Mixes along the two rows first, then between them, cutting the fraction after each mix.
        const uint64_t upper = mix(expand(top[tx.first]), expand(top[tx.second]), tx.weight);
        const uint64_t lower = mix(expand(bottom[tx.first]), expand(bottom[tx.second]), tx.weight);
        out[i] = compress(mix(upper, lower, ty.weight));
    }
}

void nearestCoverage(uint8_t* out, int count, const Source& source, const Walk& walk)
{
    const auto* pixels = static_cast<const uint8_t*>(source.pixels);
    int64_t u = toFixed(walk.u), v = toFixed(walk.v);
    const int64_t du = toFixed(walk.du), dv = toFixed(walk.dv);
    for (int i = 0; i < count; ++i, u += du, v += dv) {
        const int x = nearestIndex(u, source.x0, source.x1), y = nearestIndex(v, source.y0, source.y1);
        out[i] = pixels[static_cast<size_t>(y) * source.stride + x];
    }
}

void bilinearCoverage(uint8_t* out, int count, const Source& source, const Walk& walk)
{
    const auto* pixels = static_cast<const uint8_t*>(source.pixels);
    int64_t u = toFixed(walk.u), v = toFixed(walk.v);
    const int64_t du = toFixed(walk.du), dv = toFixed(walk.dv);
    for (int i = 0; i < count; ++i, u += du, v += dv) {
        const Tap tx = tapAt(u, source.x0, source.x1), ty = tapAt(v, source.y0, source.y1);
        const uint8_t* top = pixels + static_cast<size_t>(ty.first) * source.stride;
        const uint8_t* bottom = pixels + static_cast<size_t>(ty.second) * source.stride;
        const uint32_t upper = top[tx.first] * (256 - tx.weight) + top[tx.second] * tx.weight;
        const uint32_t lower = bottom[tx.first] * (256 - tx.weight) + bottom[tx.second] * tx.weight;
        // Both mixes keep their fraction until here, so one shift by 16 removes the two factors of
        // 256. The largest sum, 255 * 65536, fits in 32 bits.
        out[i] = static_cast<uint8_t>((upper * (256 - ty.weight) + lower * ty.weight) >> 16);
    }
}

} // namespace engine::sampling

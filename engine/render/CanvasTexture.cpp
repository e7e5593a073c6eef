// Drawing textures: an upright 1:1 copy (the common case: backgrounds, cells,
// buttons), a separable bilinear path for scaled upright quads, and a general
// bilinear path for rotated ones.
#include "engine/render/Canvas.h"

#include "engine/image/PixelFormat.h"
#include "engine/image/Texture.h"
#include "engine/render/QuadSpans.h"
#include "engine/render/RowWriter.h"
#include "engine/render/Sampling.h"
#include "engine/render/SpanOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

struct TexelRect {
    int x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

TexelRect texelsOf(const Texture& texture, const Rect& rect)
{
    auto whole = [](float v, int high) {
        return std::isfinite(v) ? std::clamp(static_cast<int>(std::lround(v)), 0, high) : 0;
    };
    return {whole(rect.minX(), texture.pixelsWide()), whole(rect.minY(), texture.pixelsHigh()),
            whole(rect.maxX(), texture.pixelsWide()), whole(rect.maxY(), texture.pixelsHigh())};
}

// Tint and opacity as one factor per channel; all 255 when nothing changes.
uint32_t modulationOf(const TextureDrawStyle& style)
{
    const uint32_t o = style.opacity;
    return pixel::pack(pixel::mulDiv255(style.tint.r, o), pixel::mulDiv255(style.tint.g, o),
                       pixel::mulDiv255(style.tint.b, o), o);
}

constexpr uint32_t kUnmodulated = 0xffffffffu;

struct RowBlender {
    uint32_t factors;
    uint32_t writeMask;
    bool opaqueSource;
    bool silhouette;

    // Composites `count` source pixels onto `dst`, applying tint and opacity.
    void operator()(uint32_t* dst, const uint32_t* src, int count) const
    {
        writeRow(dst, count, writeMask, [&](uint32_t* out) {
            if (silhouette) {
                uint32_t* shape = scratchRow<uint32_t, 0>(static_cast<size_t>(count));
                for (int i = 0; i < count; ++i)
                    shape[i] = (src[i] >> 24) * 0x01010101u;
                if (factors != kUnmodulated)
                    span::modulate(shape, shape, count, factors);
                span::blendOver(out, shape, count);
                return;
            }
            if (factors == kUnmodulated) {
                if (opaqueSource)
                    std::memcpy(out, src, static_cast<size_t>(count) * 4);
                else
                    span::blendOver(out, src, count);
                return;
            }
            uint32_t* tinted = scratchRow<uint32_t, 0>(static_cast<size_t>(count));
            span::modulate(tinted, src, count, factors);
            span::blendOver(out, tinted, count);
        });
    }
};

// The two source rows (or columns) around a coordinate and the share of the
// second (0..255), with the picture's edge pixels repeated.
struct Taps {
    int first;
    uint32_t share;
};

Taps tapsAt(double coordinate, int low, int high)
{
    const double shifted = coordinate - 0.5;
    const int first = static_cast<int>(std::floor(shifted));
    if (first < low)
        return {low, 0};
    if (first >= high - 1)
        return {high - 1, 0};
    return {first, static_cast<uint32_t>(std::clamp(static_cast<int>((shifted - first) * 256), 0, 255))};
}

// Upright but scaled (or mirrored): every row has the same column taps, so
// each source row is filtered across once into a cache and reused by the
// output rows that fall between it and its neighbours; an output row is then
// one vertical mix of two cached rows.
void drawScaledUpright(uint32_t* canvas, int canvasWidth, const Texture& texture, const TexelRect& texels,
                       const AffineTransform& pixelToTexel, const Canvas::PixelRect& bounds, const RowBlender& blend)
{
    const AffineTransform& m = pixelToTexel;
    double firstX = bounds.x0, endX = bounds.x1, firstY = bounds.y0, endY = bounds.y1;
    quad::limitColumns(m.a, m.a * 0.5 + m.tx, texels.x0, texels.x1, firstX, endX);
    quad::limitColumns(m.d, m.d * 0.5 + m.ty, texels.y0, texels.y1, firstY, endY);
    if (firstX >= endX || firstY >= endY)
        return;
    const int x0 = static_cast<int>(firstX), x1 = static_cast<int>(endX);
    const int count = x1 - x0;

    int32_t* index = scratchRow<int32_t, 2>(static_cast<size_t>(count));
    uint16_t* pairWeights = scratchRow<uint16_t, 3>(static_cast<size_t>(count) * 8);
    int lowest = texels.x1, highest = texels.x0;
    for (int i = 0; i < count; ++i) {
        const Taps taps = tapsAt(m.a * (x0 + i + 0.5) + m.tx, texels.x0, texels.x1);
        index[i] = taps.first;
        span::preparePairWeights(pairWeights + static_cast<size_t>(i) * 8, taps.share);
        lowest = std::min(lowest, taps.first);
        highest = std::max(highest, taps.first);
    }
    for (int i = 0; i < count; ++i)
        index[i] -= lowest;
    const int columns = highest - lowest + 1;

    // The source columns of one row, with a spare pixel for the pair read at the right edge.
    uint32_t* sourceRow = scratchRow<uint32_t, 4>(static_cast<size_t>(columns) + 1);
    uint32_t* cache = scratchRow<uint32_t, 5>(static_cast<size_t>(count) * 2);
    uint32_t* sampled = scratchRow<uint32_t, 7>(static_cast<size_t>(count));
    int cachedRow[2] = {-1, -1};
    const uint32_t* pixels = texture.pixels();
    const int stride = texture.pixelsWide();
    auto filtered = [&](int row, int keep) -> const uint32_t* {
        for (int slot = 0; slot < 2; ++slot)
            if (cachedRow[slot] == row)
                return cache + static_cast<size_t>(slot) * count;
        const int slot = cachedRow[0] == keep ? 1 : 0;
        std::memcpy(sourceRow, pixels + static_cast<size_t>(row) * stride + lowest, static_cast<size_t>(columns) * 4);
        sourceRow[columns] = sourceRow[columns - 1];
        uint32_t* out = cache + static_cast<size_t>(slot) * count;
        span::lerpColumns(out, sourceRow, index, pairWeights, count);
        cachedRow[slot] = row;
        return out;
    };

    for (int y = static_cast<int>(firstY); y < static_cast<int>(endY); ++y) {
        const Taps taps = tapsAt(m.d * (y + 0.5) + m.ty, texels.y0, texels.y1);
        const uint32_t* upper = filtered(taps.first, taps.share ? taps.first + 1 : -1);
        const uint32_t* row = upper;
        if (taps.share) {
            const uint32_t* lower = filtered(taps.first + 1, taps.first);
            span::lerpRows(sampled, upper, lower, count, taps.share);
            row = sampled;
        }
        blend(canvas + static_cast<size_t>(y) * canvasWidth + x0, row, count);
    }
}

} // namespace

void Canvas::drawTexture(const Texture& texture, const Rect& textureRect, const AffineTransform& toDesign,
                         const TextureDrawStyle& style)
{
    if (style.opacity == 0 || textureRect.size.width <= 0 || textureRect.size.height <= 0)
        return;
    const TexelRect texels = texelsOf(texture, textureRect);
    const AffineTransform toPixels = m_designToPixels.after(toDesign);
    if (texels.empty() || !quad::isDrawable(toPixels))
        return;
    const PixelRect& clip = currentClip();
    const uint32_t* source = texture.pixels();
    const int stride = texture.pixelsWide();
    const RowBlender blend{modulationOf(style), m_writeMask, texture.isOpaque(), style.silhouette};

    if (quad::isUprightUnitScale(toPixels)) {
        // Texel (s, t) lands on pixel (left + s - originX, top + t - originY).
        const int originX = static_cast<int>(std::lround(textureRect.minX()));
        const int originY = static_cast<int>(std::lround(textureRect.minY()));
        const int left = static_cast<int>(std::lround(toPixels.tx));
        const int top = static_cast<int>(std::lround(toPixels.ty - textureRect.size.height));
        const int x0 = std::max(clip.x0, left + texels.x0 - originX);
        const int x1 = std::min(clip.x1, left + texels.x1 - originX);
        const int y0 = std::max(clip.y0, top + texels.y0 - originY);
        const int y1 = std::min(clip.y1, top + texels.y1 - originY);
        for (int y = y0; y < y1; ++y) {
            const uint32_t* src = source + static_cast<size_t>(y - top + originY) * stride + (x0 - left + originX);
            blend(m_pixels.data() + static_cast<size_t>(y) * m_width + x0, src, x1 - x0);
        }
        return;
    }

    // Pixel centre -> local point -> texel, with the picture's rows running down.
    const AffineTransform localToTexel{1, 0, 0, -1, textureRect.minX(), textureRect.minY() + textureRect.size.height};
    const PixelRect bounds = quad::coveredPixels(toPixels, textureRect.size, clip);
    if (bounds.empty())
        return;

    if (quad::isAxisAligned(toPixels)) {
        AffineTransform upright = toPixels;
        upright.b = upright.c = 0;
        const AffineTransform pixelToTexel = localToTexel.after(upright.inverted());
        drawScaledUpright(m_pixels.data(), m_width, texture, texels, pixelToTexel, bounds, blend);
        return;
    }

    const AffineTransform pixelToTexel = localToTexel.after(toPixels.inverted());
    const sampling::Source from{source, stride, texels.x0, texels.y0, texels.x1, texels.y1};
    quad::forEachSpan(pixelToTexel, texels.x0, texels.y0, texels.x1, texels.y1, bounds, [&](const quad::Span& s) {
        const int count = s.x1 - s.x0;
        uint32_t* sampled = scratchRow<uint32_t, 1>(static_cast<size_t>(count));
        sampling::bilinearRgba(sampled, count, from, {s.u, s.v, s.du, s.dv});
        blend(m_pixels.data() + static_cast<size_t>(s.y) * m_width + s.x0, sampled, count);
    });
}

void Canvas::drawProgressBar(const Texture& texture, const Rect& textureRect, float percent,
                             const AffineTransform& toDesign, const TextureDrawStyle& style)
{
    if (!(percent > 0)) // also NaN
        return;
    const float share = std::min(percent, 100.0f) / 100.0f;
    // Cut on the screen, not in the picture: a narrow strip stretched across
    // the screen (the loading bar is one texel wide) would otherwise round
    // its share to no texel or to the whole strip.
    pushClip(Size(textureRect.size.width * share, textureRect.size.height), toDesign);
    drawTexture(texture, textureRect, toDesign, style);
    popClip();
}

} // namespace engine

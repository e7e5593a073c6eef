#pragma once

#include "engine/base/Geometry.h"
#include "engine/render/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine::quad {

// Source coordinates at the centre of pixel x0 of a row, and their step per pixel.
struct Span {
    int y = 0;
    int x0 = 0;
    int x1 = 0; // exclusive
    double u = 0;
    double v = 0;
    double du = 0;
    double dv = 0;
};

// The half-open range of pixel columns whose centres satisfy lo <= k * x + offset < hi.
inline void limitColumns(double k, double offset, double lo, double hi, double& first, double& end)
{
    if (std::fabs(k) < 1e-12) {
        if (!(offset >= lo && offset < hi))
            end = first;
        return;
    }
    if (k > 0) {
        first = std::max(first, std::ceil((lo - offset) / k));
        end = std::min(end, std::ceil((hi - offset) / k));
    } else {
        first = std::max(first, std::floor((hi - offset) / k) + 1);
        end = std::min(end, std::floor((lo - offset) / k) + 1);
    }
}

// Calls onSpan for each row of `bounds` with the run of pixels whose centres
// map, through `pixelToSource`, into the source rectangle [u0, u1) x [v0, v1).
// The runs are solved per row, not tested per pixel, so a rotated quad costs
// no more per pixel than an upright one.
template <typename OnSpan>
void forEachSpan(const AffineTransform& pixelToSource, double u0, double v0, double u1, double v1,
                 const Canvas::PixelRect& bounds, OnSpan&& onSpan)
{
    const AffineTransform& m = pixelToSource;
    for (int y = bounds.y0; y < bounds.y1; ++y) {
        const double cy = y + 0.5;
        const double uOffset = m.a * 0.5 + m.c * cy + m.tx;
        const double vOffset = m.b * 0.5 + m.d * cy + m.ty;
        double first = bounds.x0, end = bounds.x1;
        limitColumns(m.a, uOffset, u0, u1, first, end);
        limitColumns(m.b, vOffset, v0, v1, first, end);
        if (first >= end)
            continue;
        Span span;
        span.y = y;
        span.x0 = static_cast<int>(first);
        span.x1 = static_cast<int>(end);
        span.u = m.a * span.x0 + uOffset;
        span.v = m.b * span.x0 + vOffset;
        span.du = m.a;
        span.dv = m.b;
        onSpan(span);
    }
}

// The pixel box a local rectangle covers, cut to `clip`.
inline Canvas::PixelRect coveredPixels(const AffineTransform& localToPixels, const Size& size,
                                       const Canvas::PixelRect& clip)
{
    const Rect box = localToPixels.applyToRect(Rect(0, 0, size.width, size.height));
    Canvas::PixelRect r;
    r.x0 = std::max(clip.x0, static_cast<int>(std::max(-1e9f, std::floor(box.minX()))));
    r.y0 = std::max(clip.y0, static_cast<int>(std::max(-1e9f, std::floor(box.minY()))));
    r.x1 = std::min(clip.x1, static_cast<int>(std::min(1e9f, std::ceil(box.maxX()))));
    r.y1 = std::min(clip.y1, static_cast<int>(std::min(1e9f, std::ceil(box.maxY()))));
    return r;
}

inline bool nearlyEqual(float a, float b)
{
    return std::fabs(a - b) < 1e-4f;
}

// Upright and 1:1: texels land on pixels unscaled, so nearest sampling is exact.
inline bool isUprightUnitScale(const AffineTransform& localToPixels)
{
    return nearlyEqual(localToPixels.a, 1) && nearlyEqual(localToPixels.d, -1) && nearlyEqual(localToPixels.b, 0)
        && nearlyEqual(localToPixels.c, 0);
}

inline bool isAxisAligned(const AffineTransform& t)
{
    return nearlyEqual(t.b, 0) && nearlyEqual(t.c, 0);
}

} // namespace engine::quad

namespace engine::quad {

// A transform that squashes the quad to nothing or holds NaN draws nothing.
inline bool isDrawable(const AffineTransform& t)
{
    const float det = t.a * t.d - t.b * t.c;
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) && std::isfinite(t.tx)
        && std::isfinite(t.ty) && std::fabs(det) > 1e-9f;
}

} // namespace engine::quad

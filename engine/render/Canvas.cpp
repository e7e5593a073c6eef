/*
 * Holds the pixel buffer and the state that draws depend on: the design mapping, a stack of clips
 * and a channel write mask. A draw joins its own transform with the design mapping, limits the
 * covered pixels to the top clip and writes row by row through the mask. Clips are stored already
 * intersected, so the top entry alone decides what is visible. Read-back copies the stored
 * premultiplied words without converting them.
 */
#include "engine/render/Canvas.h"

#include "engine/image/Image.h"
#include "engine/image/PixelFormat.h"
#include "engine/render/QuadSpans.h"
#include "engine/render/RowWriter.h"
#include "engine/render/SpanOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

// The default mapping reads `m_height`, so that member has to be initialised before
// `m_designToPixels`. Negative sizes become 0 and give an empty canvas.
Canvas::Canvas(int width, int height)
    : m_width(std::max(0, width))
    , m_height(std::max(0, height))
    , m_pixels(static_cast<size_t>(m_width) * m_height, 0)
    , m_designToPixels(defaultDesignTransform())
{
    m_clips.push_back({0, 0, m_width, m_height});
}

AffineTransform Canvas::defaultDesignTransform() const
{
    // Pixel y is height minus design y: on a canvas 1280 high, design y 1280 maps to 0, the top
    // edge, and 0 maps to 1280, the bottom edge.
    return {1, 0, 0, -1, 0, static_cast<float>(m_height)};
}

void Canvas::clear(Color4B color)
{
    const uint32_t value = pixel::premultiply(color.r, color.g, color.b, color.a);
    if (m_writeMask == kWriteAllChannels) {
        std::fill(m_pixels.begin(), m_pixels.end(), value);
        return;
    }
    for (uint32_t& p : m_pixels)
        p = (value & m_writeMask) | (p & ~m_writeMask);
}

void Canvas::fillRect(const Size& size, const AffineTransform& toDesign, Color4B color, uint8_t opacity)
{
    const AffineTransform toPixels = m_designToPixels.after(toDesign);
    if (!quad::isDrawable(toPixels) || size.width <= 0 || size.height <= 0)
        return;
    // Opacity is folded into alpha before premultiplying, so the colour channels fade along with
    // it.
    const uint32_t alpha = pixel::mulDiv255(color.a, opacity);
    if (alpha == 0)
        return;
    const uint32_t value = pixel::premultiply(color.r, color.g, color.b, alpha);
    const PixelRect bounds = quad::coveredPixels(toPixels, size, currentClip());
    if (bounds.empty())
        return;
    // Spans are found backwards, from pixels to local space, hence the inverse; the limits are the
    // rectangle's own local edges.
    quad::forEachSpan(toPixels.inverted(), 0, 0, size.width, size.height, bounds, [&](const quad::Span& s) {
        const int count = s.x1 - s.x0;
        uint32_t* row = m_pixels.data() + static_cast<size_t>(s.y) * m_width + s.x0;
        writeRow(row, count, m_writeMask, [&](uint32_t* dst) { span::blendSolid(dst, count, value); });
    });
}

void Canvas::pushClip(const Size& size, const AffineTransform& toDesign)
{
    const AffineTransform toPixels = m_designToPixels.after(toDesign);
    const Rect box = toPixels.applyToRect(Rect(0, 0, size.width, size.height));
    if (!std::isfinite(box.minX()) || !std::isfinite(box.minY()) || !std::isfinite(box.maxX())
        || !std::isfinite(box.maxY())) {
        // An empty clip is still pushed, so that the caller's matching popClip removes this entry
        // and not an outer one.
        pushClipPixels(0, 0, 0, 0);
        return;
    }
    // Rounded edges: a clip at a fractional position neither grows nor loses a column.
    auto edge = [](float v) { return static_cast<int>(std::lround(std::clamp(v, -1e9f, 1e9f))); };
    // Edges are rounded separately and the width is taken from the results: 10.4 to 20.6 becomes
    // 10 to 21, width 11. The clamp to 1e9 keeps each difference within int.
    const int x0 = edge(box.minX()), y0 = edge(box.minY());
    pushClipPixels(x0, y0, edge(box.maxX()) - x0, edge(box.maxY()) - y0);
}

void Canvas::pushClipPixels(int x, int y, int width, int height)
{
    const PixelRect& current = m_clips.back();
    PixelRect next;
    next.x0 = std::max(current.x0, x);
    next.y0 = std::max(current.y0, y);
    next.x1 = std::min(current.x1, x + std::max(0, width));
    next.y1 = std::min(current.y1, y + std::max(0, height));
    // A rectangle outside the current clip leaves crossed edges: 150 with width 20 inside 0 to 100
    // gives x0 150 and x1 100. Collapsing it to a zero-size corner keeps the edges ordered, and
    // whatever is pushed on top stays empty too.
    if (next.empty())
        next = {current.x0, current.y0, current.x0, current.y0};
    m_clips.push_back(next);
}

void Canvas::popClip()
{
    // The whole canvas stays at the bottom of the stack; an unmatched pop is ignored.
    if (m_clips.size() > 1)
        m_clips.pop_back();
}

void Canvas::setColorMask(ColorMask mask)
{
    m_colorMask = mask;
    // Red is the lowest byte of the word and alpha the highest. The mask is kept beside the flags
    // so that draws need not rebuild it.
    m_writeMask = (mask.r ? 0x000000ffu : 0) | (mask.g ? 0x0000ff00u : 0) | (mask.b ? 0x00ff0000u : 0)
        | (mask.a ? 0xff000000u : 0);
}

void Canvas::resetDrawState()
{
    m_clips.resize(1);
    setColorMask(ColorMask::all());
    m_designToPixels = defaultDesignTransform();
}

Color4B Canvas::pixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return Color4B(0, 0, 0, 0);
    const uint32_t p = m_pixels[static_cast<size_t>(y) * m_width + x];
    return Color4B(static_cast<unsigned char>(pixel::red(p)), static_cast<unsigned char>(pixel::green(p)),
                   static_cast<unsigned char>(pixel::blue(p)), static_cast<unsigned char>(pixel::alpha(p)));
}

std::vector<unsigned char> Canvas::readPixels(int x, int y, int width, int height) const
{
    // The far edges are clamped from the near ones up, so no size is negative. On a canvas 100
    // wide, x -5 with width 10 yields columns 0 to 4, so the result can be smaller than asked for.
    const int x0 = std::clamp(x, 0, m_width), y0 = std::clamp(y, 0, m_height);
    const int x1 = std::clamp(x + std::max(0, width), x0, m_width);
    const int y1 = std::clamp(y + std::max(0, height), y0, m_height);
    std::vector<unsigned char> bytes(static_cast<size_t>(x1 - x0) * (y1 - y0) * 4);
    for (int row = y0; row < y1; ++row)
        std::memcpy(bytes.data() + static_cast<size_t>(row - y0) * (x1 - x0) * 4,
                    m_pixels.data() + static_cast<size_t>(row) * m_width + x0, static_cast<size_t>(x1 - x0) * 4);
    return bytes;
}

Image Canvas::toImage() const
{
    return Image(m_width, m_height, m_pixels);
}

bool Canvas::savePng(const std::string& fullPath) const
{
    return toImage().savePng(fullPath);
}

} // namespace engine

/*
 * Draws laid-out text by blending one colour through each glyph's coverage bitmap. The whole label
 * is first limited to its layout box and the clip, then all outlines are drawn, then all fills.
 * Upright labels at unit scale read coverage directly, while others sample it bilinearly along
 * spans. A fading label with an outline takes a detour: it is drawn at full opacity on a temporary
 * canvas, which is then drawn as a texture.
 */
#include "engine/render/Canvas.h"

#include "engine/image/PixelFormat.h"
#include "engine/image/Texture.h"
#include "engine/render/QuadSpans.h"
#include "engine/render/RowWriter.h"
#include "engine/render/Sampling.h"
#include "engine/render/SpanOps.h"
#include "engine/text/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Opacity scales alpha before the premultiply. drawText takes a result of 0 as nothing to draw and
// skips that pass.
uint32_t premultipliedColor(Color4B color, uint8_t opacity)
{
    return pixel::premultiply(color.r, color.g, color.b, pixel::mulDiv255(color.a, opacity));
}

// `width` is the row stride of the canvas in pixels, not the width of a glyph.
struct GlyphTarget {
    uint32_t* pixels;
    int width;
    uint32_t writeMask;
};

// `glyphX` and `glyphY` give the bitmap's top left corner in layout units with y up, while the
// bitmap's rows run down.
void drawCoverage(const GlyphTarget& target, const GlyphBitmap& bitmap, int glyphX, int glyphY,
                  const AffineTransform& layoutToPixels, const Canvas::PixelRect& clip, uint32_t color)
{
    if (bitmap.width <= 0 || bitmap.height <= 0)
        return;
    if (quad::isUprightUnitScale(layoutToPixels)) {
        // The label's origin is rounded once and whole glyph offsets are added, so the spacing
        // between glyphs does not depend on where the label stands. With ty 100 and `glyphY` 30,
        // the top row is pixel row 70.
        const int left = static_cast<int>(std::lround(layoutToPixels.tx)) + glyphX;
        const int top = static_cast<int>(std::lround(layoutToPixels.ty)) - glyphY;
        const int x0 = std::max(clip.x0, left), x1 = std::min(clip.x1, left + bitmap.width);
        const int y0 = std::max(clip.y0, top), y1 = std::min(clip.y1, top + bitmap.height);
        for (int y = y0; y < y1; ++y) {
            // Skips the rows and columns cut off by the clip: a glyph starting at -3 against a
            // clip at 0 begins with its column 3.
            const uint8_t* coverage =
                bitmap.coverage.data() + static_cast<size_t>(y - top) * bitmap.width + (x0 - left);
            uint32_t* row = target.pixels + static_cast<size_t>(y) * target.width + x0;
            writeRow(row, x1 - x0, target.writeMask,
                     [&](uint32_t* dst) { span::blendCoverage(dst, coverage, x1 - x0, color); });
        }
        return;
    }
    // A scaled or rotated label: the bitmap's bottom left corner is the glyph's local origin.
    const Size size(static_cast<float>(bitmap.width), static_cast<float>(bitmap.height));
    const AffineTransform glyphToPixels = layoutToPixels.after(
        AffineTransform::translation(static_cast<float>(glyphX), static_cast<float>(glyphY - bitmap.height)));
    // Turns local y up into bitmap rows down: for a bitmap 20 high, local y 20 is row 0.
    const AffineTransform localToTexel{1, 0, 0, -1, 0, size.height};
    // Runs from pixel to glyph to texel, so each span yields the bitmap position to sample from.
    const AffineTransform pixelToTexel = localToTexel.after(glyphToPixels.inverted());
    const Canvas::PixelRect bounds = quad::coveredPixels(glyphToPixels, size, clip);
    if (bounds.empty())
        return;
    const sampling::Source from{bitmap.coverage.data(), bitmap.width, 0, 0, bitmap.width, bitmap.height};
    quad::forEachSpan(pixelToTexel, 0, 0, bitmap.width, bitmap.height, bounds, [&](const quad::Span& s) {
        const int count = s.x1 - s.x0;
        uint8_t* coverage = scratchRow<uint8_t, 6>(static_cast<size_t>(count));
        sampling::bilinearCoverage(coverage, count, from, {s.u, s.v, s.du, s.dv});
        uint32_t* row = target.pixels + static_cast<size_t>(s.y) * target.width + s.x0;
        writeRow(row, count, target.writeMask,
                 [&](uint32_t* dst) { span::blendCoverage(dst, coverage, count, color); });
    });
}

} // namespace

void Canvas::drawText(const TextLayout& layout, const AffineTransform& toDesign, const TextDrawStyle& style)
{
    const AffineTransform toPixels = m_designToPixels.after(toDesign);
    if (style.opacity == 0 || layout.glyphs.empty() || !quad::isDrawable(toPixels))
        return;
    // A fixed box cuts what overflows it; otherwise the box holds every glyph anyway.
    const PixelRect box = quad::coveredPixels(toPixels, layout.size, currentClip());
    if (box.empty())
        return;
    const uint32_t outlineColor = premultipliedColor(style.outlineColor, style.opacity);
    // The first glyph's outline decides for the whole layout. A transparent outline has nothing to
    // show through, so that case stays on the direct path.
    if (style.opacity < 255 && outlineColor != 0 && !layout.glyphs.empty() && layout.glyphs.front().outline) {
        // A fading outlined label fades as one picture; faded separately, the
        // outline would show through the fill.
        Canvas layer(static_cast<int>(std::ceil(layout.size.width)), static_cast<int>(std::ceil(layout.size.height)));
        // Full opacity also ends the recursion, since the inner call no longer meets the condition
        // above.
        TextDrawStyle opaque = style;
        opaque.opacity = 255;
        // With the identity, the layout's origin falls on the layer's bottom left corner.
        layer.drawText(layout, AffineTransform::identity(), opaque);
        std::vector<uint32_t> pixels(layer.pixels(),
                                     layer.pixels() + static_cast<size_t>(layer.width()) * layer.height());
        Texture* picture = Texture::createOwned(layer.width(), layer.height(), std::move(pixels));
        // The clip, channel mask and design mapping of this canvas apply here; the layer was drawn
        // with its own defaults.
        drawTexture(*picture, Rect(0, 0, static_cast<float>(layer.width()), static_cast<float>(layer.height())),
                    toDesign, TextureDrawStyle{style.opacity, Color3B::white()});
        // Released last, because drawTexture reads the picture's pixels.
        picture->release();
        return;
    }
    const GlyphTarget target{m_pixels.data(), m_width, m_writeMask};

    // Every outline first, so that one glyph's outline never covers its neighbour's fill.
    if (outlineColor != 0) {
        for (const PlacedGlyph& glyph : layout.glyphs) {
            if (glyph.outline)
                drawCoverage(target, *glyph.outline, glyph.outlineX, glyph.outlineY, toPixels, box, outlineColor);
        }
    }
    const uint32_t fillColor = premultipliedColor(style.textColor, style.opacity);
    // Leaving here keeps the outlines already drawn, so a label with a transparent fill shows its
    // outline alone.
    if (fillColor == 0)
        return;
    for (const PlacedGlyph& glyph : layout.glyphs) {
        if (glyph.fill)
            drawCoverage(target, *glyph.fill, glyph.x, glyph.y, toPixels, box, fillColor);
    }
}

} // namespace engine

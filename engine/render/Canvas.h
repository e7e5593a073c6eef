#pragma once

#include "engine/base/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Image;
class Texture;
struct TextLayout;

// Which colour channels a draw may change; the others keep what the canvas held.
struct ColorMask {
    bool r = true;
    bool g = true;
    bool b = true;
    bool a = true;

    static constexpr ColorMask all() { return {}; }
    constexpr bool operator==(const ColorMask&) const = default;
};

// How a texture's picture is drawn over the canvas.
struct TextureDrawStyle {
    uint8_t opacity = 255;
    Color3B tint = Color3B::white();
    // Draws the picture's alpha as white: where a sprite is opaque, not what
    // colour it is. A collision mask must count a black pixel as solid too.
    bool silhouette = false;
};

// How a text layout is drawn.
struct TextDrawStyle {
    Color4B textColor{255, 255, 255, 255};
    Color4B outlineColor{0, 0, 0, 255};
    uint8_t opacity = 255;
};

// An RGBA8 picture with premultiplied alpha that everything is drawn into: the
// game frame (720 x 1280) and off-screen targets alike. Pixels are 32-bit words
// whose bytes are R, G, B, A in memory, rows from top to bottom.
//
// Callers draw in design units (origin at the bottom left, y up). Each draw
// takes a transform from the drawn thing's local space to design space (a
// node's world transform); the canvas maps design space to its pixels with
// `designTransform`, by default a flip of y so that design (0, 0) is the bottom
// left pixel. Drawing is in source-over order; nothing here is virtual per pixel.
class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }

    // Design units to canvas pixels (y down). An off-screen target that shows a
    // part of the design space sets a translation here.
    void setDesignTransform(const AffineTransform& designToPixels) { m_designToPixels = designToPixels; }
    const AffineTransform& designTransform() const { return m_designToPixels; }
    // The default mapping: design (x, y) lands on pixel (x, height - y).
    AffineTransform defaultDesignTransform() const;

    // Clear ignores the clip but honours the colour write mask.
    void clear(Color4B color = Color4B(0, 0, 0, 0));

    // The rectangle (0, 0, size) of local space, filled with `color` (straight
    // alpha) times `opacity`. Colour layers and the dimmed backdrop.
    void fillRect(const Size& size, const AffineTransform& toDesign, Color4B color, uint8_t opacity = 255);

    // The texture's `textureRect` (pixels, origin top left, as in the file)
    // drawn over the local rectangle (0, 0, textureRect.size) with y up, so the
    // picture's top row is at local y = height. Nearest sampling when the
    // mapping is axis-aligned and 1:1, bilinear when it scales or rotates.
    void drawTexture(const Texture& texture, const Rect& textureRect, const AffineTransform& toDesign,
                     const TextureDrawStyle& style = {});
    // The left `percent` (0..100) of the texture rectangle, drawn where it
    // would be in the full picture: a bar that fills from the left.
    void drawProgressBar(const Texture& texture, const Rect& textureRect, float percent,
                         const AffineTransform& toDesign, const TextureDrawStyle& style = {});

    // The layout's glyphs, outline first, in layout coordinates (origin at the
    // bottom left of `layout.size`). Nothing is drawn outside `layout.size`.
    void drawText(const TextLayout& layout, const AffineTransform& toDesign, const TextDrawStyle& style = {});

    // Restricts drawing to the bounding box of the local rectangle (0, 0, size)
    // inside the current clip, until the matching popClip.
    void pushClip(const Size& size, const AffineTransform& toDesign);
    // The same with a rectangle already in canvas pixels.
    void pushClipPixels(int x, int y, int width, int height);
    void popClip();
    size_t clipDepth() const { return m_clips.size() - 1; }

    void setColorMask(ColorMask mask);
    // Back to the whole canvas as clip, every channel writable and the default
    // design mapping; the renderer calls it before each frame.
    void resetDrawState();
    ColorMask colorMask() const { return m_colorMask; }

    // Read-back, premultiplied as stored; (0, 0) is the top left pixel.
    Color4B pixelAt(int x, int y) const;
    // The pixels of the rectangle in canvas pixels (clamped to the canvas) as
    // RGBA bytes, rows from top to bottom.
    std::vector<unsigned char> readPixels(int x, int y, int width, int height) const;
    Image toImage() const;
    bool savePng(const std::string& fullPath) const;

    const uint32_t* pixels() const { return m_pixels.data(); }
    uint32_t* pixels() { return m_pixels.data(); }

    struct PixelRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // half-open
        bool empty() const { return x0 >= x1 || y0 >= y1; }
    };
    const PixelRect& currentClip() const { return m_clips.back(); }
    uint32_t writeMaskBits() const { return m_writeMask; }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_pixels;
    AffineTransform m_designToPixels;
    std::vector<PixelRect> m_clips;
    ColorMask m_colorMask;
    uint32_t m_writeMask = 0xffffffffu;
};

} // namespace engine

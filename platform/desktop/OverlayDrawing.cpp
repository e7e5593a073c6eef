/*
 * Draws filled rectangles and laid-out text on the canvas, and measures text with the same font
 * and layout call, so sizes taken beforehand match what is drawn later.
 */
#include "platform/desktop/OverlayDrawing.h"

#include "engine/render/Canvas.h"

namespace OverlayDrawing {

void fill(engine::Canvas& canvas, const engine::Rect& rect, engine::Color4B color)
{
    // The canvas takes only a size, so the position travels in the transform.
    canvas.fillRect(rect.size, engine::AffineTransform::translation(rect.origin.x, rect.origin.y), color);
}

void text(engine::Canvas& canvas, const std::string& utf8, const engine::Rect& box, float fontSize,
          engine::Color4B color, engine::TextHAlignment hAlign, engine::TextVAlignment vAlign)
{
    engine::TextStyle style;
    style.fontFile = kFont;
    style.fontSize = fontSize;
    style.dimensions = box.size;
    style.hAlign = hAlign;
    style.vAlign = vAlign;
    const engine::TextLayout layout = engine::layoutText(utf8, style);
    engine::TextDrawStyle drawStyle;
    drawStyle.textColor = color;
    canvas.drawText(layout, engine::AffineTransform::translation(box.origin.x, box.origin.y), drawStyle);
}

float wrappedHeight(const std::string& utf8, float width, float fontSize)
{
    engine::TextStyle style;
    style.fontFile = kFont;
    style.fontSize = fontSize;
    // Only the width is fixed; the zero height sets no limit, so the result covers all the wrapped
    // lines.
    style.dimensions = engine::Size(width, 0);
    return engine::layoutText(utf8, style).size.height;
}

// Sets no dimensions, so no box width makes the text wrap.
float lineWidth(const std::string& utf8, float fontSize)
{
    engine::TextStyle style;
    style.fontFile = kFont;
    style.fontSize = fontSize;
    return engine::layoutText(utf8, style).size.width;
}

} // namespace OverlayDrawing

#pragma once

#include "engine/base/Geometry.h"
#include "engine/text/TextLayout.h"

#include <string>

namespace engine {
class Canvas;
}

// The few shapes the desktop's own surfaces (the Java activity's dialogs and
// ads, the keyboard's composing text) are made of, drawn with the engine's
// canvas and text module so they sit in the frame like the game's own.
// Rectangles are in design units, origin at the bottom left.
namespace OverlayDrawing {

// The system font, as the phone's own dialogs use.
constexpr const char* kFont = "";

void fill(engine::Canvas& canvas, const engine::Rect& rect, engine::Color4B color);

// The text aligned inside `box`, wrapped at its width; what overflows is cut.
void text(engine::Canvas& canvas, const std::string& utf8, const engine::Rect& box, float fontSize,
          engine::Color4B color, engine::TextHAlignment hAlign = engine::TextHAlignment::Center,
          engine::TextVAlignment vAlign = engine::TextVAlignment::Center);

// The height the text takes when wrapped at `width`.
float wrappedHeight(const std::string& utf8, float width, float fontSize);
// The width of one line of the text.
float lineWidth(const std::string& utf8, float fontSize);

} // namespace OverlayDrawing

#pragma once

#include "engine/base/Geometry.h"

#include <string>

namespace engine {
class Label;
}

// Keeping texts that come from the server inside their area, whatever their
// length: a title or a message wraps and shrinks, a price or a name shrinks,
// a one-line title is cut with an ellipsis. Every way here stays cheap for a
// text far longer than its area could ever show.
namespace KDLabelFit {

// Whether a text may take more lines than its own "\n" give it.
enum class TextLines { Wrap, One };

// Puts `text`, which comes from the server and may be of any length, into
// `label` so that it stays inside `area`, a box placed by the label's anchor
// and position. It shows at `fontSize` when it fits as it is; otherwise it
// wraps at the area's width (a label that already wraps keeps doing so;
// TextLines::One never wraps) and gets smaller, down to `minFontSize`; a text
// still too long keeps its first lines and is cut at the area's edge. A text
// far longer than the area could ever show is shortened first, so that
// laying it out stays cheap.
void setTextWithin(engine::Label* label, const std::string& text, engine::Size area, float fontSize, float minFontSize,
                   TextLines lines = TextLines::Wrap);

// Scales the label down until its text is no wider than `maxWidth`.
void shrinkToWidth(engine::Label* label, float maxWidth);

// Scales the label down until its text fits `width` by `height`.
void shrinkToFit(engine::Label* label, float width, float height);

// Cuts the label's text at a character boundary and ends it with "..." until
// it is no wider than `maxWidth`.
void ellipsizeToWidth(engine::Label* label, float maxWidth);

} // namespace KDLabelFit

#pragma once

namespace engine {
class Label;
}

// Keeping texts that come from the server inside their area: a price or a
// reward shrinks to fit, a title or a description is cut with an ellipsis.
namespace KDLabelFit {

// Scales the label down until its text is no wider than `maxWidth`.
void shrinkToWidth(engine::Label* label, float maxWidth);

// Cuts the label's text at a character boundary and ends it with "..." until
// it is no wider than `maxWidth`.
void ellipsizeToWidth(engine::Label* label, float maxWidth);

} // namespace KDLabelFit

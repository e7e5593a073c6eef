/*
 * Passes a label's text and style straight to layoutText.
 */
#include "engine/scene/Label.h"

namespace engine {

TextLayout layoutLabelText(const std::string& text, const TextStyle& style)
{
    return layoutText(text, style);
}

} // namespace engine

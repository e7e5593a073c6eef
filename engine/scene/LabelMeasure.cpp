#include "engine/scene/Label.h"

namespace engine {

Size measureLabelText(const std::string& text, const TextStyle& style)
{
    return layoutText(text, style).size;
}

} // namespace engine

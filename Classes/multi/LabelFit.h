#pragma once

#include "engine/scene/Label.h"

#include <algorithm>

namespace MultiLabels {

// Text from the server (nicknames, topics, examples) can be long: a label
// that would run out of its area is set in a smaller font until it fits.
inline void fitToWidth(engine::Label* label, float fontSize, float maxWidth)
{
    label->setFontSize(fontSize);
    const float width = label->getContentSize().width;
    if (width > maxWidth && width > 0)
        label->setFontSize(std::max(1.0f, fontSize * maxWidth / width));
}

} // namespace MultiLabels

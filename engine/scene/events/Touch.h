#pragma once

#include "engine/base/Geometry.h"

namespace engine {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// One finger, in design points (origin bottom left).
struct Touch {
    int id = 0;
    Vec2 startLocation;    // where it began
    Vec2 location;         // where it is now
    Vec2 previousLocation; // where it was at the previous event
};

} // namespace engine

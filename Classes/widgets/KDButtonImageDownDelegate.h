#pragma once

#include "engine/scene/ui/Button.h"

namespace engine {
class Ref;
}

// Touches on a KDButtonImageDown once its picture is shown.
class KDButtonImageDownDelegate {
public:
    virtual ~KDButtonImageDownDelegate() = default;
    // `sender` is the widget; `phase` began, moved, ended or cancelled.
    virtual void onKDButtonImageDownTouchEvent(engine::Ref* sender, engine::Button::TouchEventType phase) = 0;
};

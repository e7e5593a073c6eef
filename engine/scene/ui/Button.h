#pragma once

#include "engine/scene/Node.h"
#include "engine/scene/events/Touch.h"
#include "engine/scene/ui/WidgetTouches.h"

#include <functional>
#include <string>

namespace engine {

class Sprite;
class TouchListener;

// A pushable picture with its own touch listener. Reports the touch to its
// listener callback: Began when a touch lands on it, Moved as it moves,
// Ended when it is lifted on the button, Cancelled when it is lifted
// elsewhere or a scroll view around the button takes it for a drag. Shows
// the pressed picture while the finger is on it; a disabled button shows the
// disabled picture and ignores touches (they go through). Swallows the
// touches it claims. Content size is the normal picture's.
class Button : public Node, private TouchTarget {
public:
    enum class TouchEventType { Began, Moved, Ended, Cancelled };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

    static Button* create();
    static Button* create(const std::string& normalImage, const std::string& pressedImage = {},
                          const std::string& disabledImage = {});
    ~Button() override;

    const char* typeName() const override { return "Button"; }
    std::string getImagePath() const override;

    void loadTextures(const std::string& normalImage, const std::string& pressedImage,
                      const std::string& disabledImage = {});

    void addTouchEventListener(TouchCallback callback) { m_callback = std::move(callback); }

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    bool isHighlighted() const { return m_highlighted; }

    void setSwallowTouches(bool swallow);

    // Points of the current or last touch, in world (design) space.
    Vec2 getTouchBeganPosition() const { return m_touchBegan; }
    Vec2 getTouchMovePosition() const { return m_touchMoved; }
    Vec2 getTouchEndPosition() const { return m_touchEnded; }

    void onEnter() override;
    void onExit() override;

    // A scroll view took the touch: the button reports Cancelled and lets go.
    void cancelTrackedTouch();

protected:
    Button() = default;
    bool initWithImages(const std::string& normal, const std::string& pressed, const std::string& disabled);

private:
    bool onTouchBegan(const Touch& touch) override;
    void onTouchMoved(const Touch& touch) override;
    void onTouchEnded(const Touch& touch) override;
    void onTouchCancelled(const Touch& touch) override;
    void report(TouchEventType type);
    void setHighlighted(bool highlighted);
    void updateShownImage();
    bool offerToScrollView(TouchPhase phase, const Touch& touch);

    TouchCallback m_callback;
    WidgetTouches m_touches{*this, *this};
    // Children of the button; these pointers do not own.
    Sprite* m_normal = nullptr;
    Sprite* m_pressed = nullptr;
    Sprite* m_disabled = nullptr;

    bool m_enabled = true;
    bool m_highlighted = false;
    bool m_tracking = false;
    bool m_touchTaken = false;
    Vec2 m_touchBegan;
    Vec2 m_touchMoved;
    Vec2 m_touchEnded;
};

} // namespace engine

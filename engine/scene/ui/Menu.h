#pragma once

#include "engine/base/RefVector.h"
#include "engine/scene/Layer.h"
#include "engine/scene/events/Touch.h"
#include "engine/scene/ui/WidgetTouches.h"

#include <initializer_list>

namespace engine {

class MenuItem;
class TouchListener;

// Holds menu items and tracks touches on them. A touch that begins on an
// enabled item presses it (its selected picture shows) and swallows the
// touch; moving off the item releases the look, moving back presses it again;
// ending on the item it began on activates it. A touch that begins on no
// item, or on a disabled or hidden menu, goes through to what is behind.
// Placed at (0, 0) and full-window by default; items are children.
class Menu : public Layer, private TouchTarget {
public:
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const RefVector<MenuItem>& items);
    ~Menu() override;

    const char* typeName() const override { return "Menu"; }

    void addItem(MenuItem* item);

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    void onEnter() override;
    void onExit() override;

    // A scroll view took the touch (a drag): the pressed item lets go.
    void cancelTrackedTouch();

private:
    Menu() = default;
    bool initWithItems(const RefVector<MenuItem>& items);

    bool onTouchBegan(const Touch& touch) override;
    void onTouchMoved(const Touch& touch) override;
    void onTouchEnded(const Touch& touch) override;
    void onTouchCancelled(const Touch& touch) override;
    MenuItem* itemAt(Vec2 worldPoint) const;
    void setTrackedItem(MenuItem* item);
    // Forwards the touch to a scroll view around the menu; true once it took the touch.
    bool offerToScrollView(TouchPhase phase, const Touch& touch);

    WidgetTouches m_touches{*this, *this};
    MenuItem* m_trackedItem = nullptr;   // retained while a touch is down on it
    MenuItem* m_pressedItem = nullptr;   // not owned; the tracked item while under the finger
    bool m_enabled = true;
    bool m_tracking = false;
    bool m_touchTaken = false;
};

} // namespace engine

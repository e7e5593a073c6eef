#pragma once

namespace engine {

class Node;
struct Touch;
class TouchListener;

// What a widget does with the touches its listener hears. `onTouchBegan`
// claims the touch (true) or lets it pass to what lies behind; the other
// phases come only for a claimed touch.
class TouchTarget {
public:
    virtual bool onTouchBegan(const Touch& touch) = 0;
    virtual void onTouchMoved(const Touch&) {}
    virtual void onTouchEnded(const Touch&) {}
    virtual void onTouchCancelled(const Touch&) {}

protected:
    ~TouchTarget() = default;
};

// A widget's touch listener, one by one and swallowing: made with the
// widget, registered with scene-graph priority while the widget is on the
// stage (`attach` in onEnter, `detach` in onExit), released with it.
class WidgetTouches {
public:
    // `widget` is the node whose drawing order ranks the listener and
    // `target` hears the touches; both are the widget that holds this.
    WidgetTouches(Node& widget, TouchTarget& target);
    ~WidgetTouches();
    WidgetTouches(const WidgetTouches&) = delete;
    WidgetTouches& operator=(const WidgetTouches&) = delete;

    void attach();
    void detach();
    void setSwallowTouches(bool swallow);

private:
    Node& m_widget;
    TouchListener* m_listener; // retained
};

} // namespace engine

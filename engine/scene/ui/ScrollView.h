#pragma once

#include "engine/scene/Node.h"
#include "engine/scene/events/Touch.h"
#include "engine/scene/ui/WidgetTouches.h"

namespace engine {

class TouchListener;

enum class ScrollDirection { None, Vertical, Horizontal, Both };

// A window onto a larger inner container. The view's content size is the
// window; children added to the view go into the inner container, whose
// bottom-left corner sits at the container's position. The content is
// clipped to the window (unless clipping is turned off).
//
// Dragging: a drag that moves further than the drag threshold (by default
// `kDragThreshold` design units, along the scrolling axes) scrolls the content, also when it began on a button or menu
// item inside the view; that widget then gets its touch cancelled. With bounce on, the content follows the finger past
// its ends and springs back when let go.
//
// Percentages: vertical 0 shows the top of the content, 100 its bottom;
// horizontal 0 shows the left end, 100 the right end.
class ScrollView : public Node, private TouchTarget {
public:
    static constexpr float kDragThreshold = 10;

    static ScrollView* create();
    ~ScrollView() override;

    const char* typeName() const override { return "ScrollView"; }

    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;

    Node* getInnerContainer() const { return m_container; }
    // Never smaller than the view. Keeps the top of the content in place.
    void setInnerContainerSize(Size size);
    Size getInnerContainerSize() const;
    void setContentSize(Size size) override;

    void setDirection(ScrollDirection direction) { m_direction = direction; }
    ScrollDirection getDirection() const { return m_direction; }
    // How far a touch may move before it is a drag; a list whose buttons
    // tolerate a wider wobble raises it so that a press survives it.
    void setDragThreshold(float distance) { m_dragThreshold = distance; }
    float getDragThreshold() const { return m_dragThreshold; }
    void setBounceEnabled(bool enabled) { m_bounce = enabled; }
    bool isBounceEnabled() const { return m_bounce; }
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    void setClippingEnabled(bool enabled);
    bool isClippingEnabled() const { return m_clipping; }

    // The scroll bar as drawn; not interactive.
    void setScrollBarEnabled(bool enabled) { m_scrollBarEnabled = enabled; }
    bool isScrollBarEnabled() const { return m_scrollBarEnabled; }
    void setScrollBarWidth(float width) { m_scrollBarWidth = width; }
    float getScrollBarWidth() const { return m_scrollBarWidth; }
    // Distance of the bar from the view's corner, per axis.
    void setScrollBarPositionFromCorner(Vec2 offset) { m_scrollBarFromCorner = offset; }
    Vec2 getScrollBarPositionFromCorner() const { return m_scrollBarFromCorner; }
    void setScrollBarColor(Color3B color) { m_scrollBarColor = color; }
    Color3B getScrollBarColor() const { return m_scrollBarColor; }
    void setScrollBarOpacity(uint8_t opacity) { m_scrollBarOpacity = opacity; }
    uint8_t getScrollBarOpacity() const { return m_scrollBarOpacity; }

    // Moves the content over `seconds` (0: at once); attenuated slows down at the end.
    void scrollToPercentVertical(float percent, float seconds, bool attenuated);
    void scrollToPercentHorizontal(float percent, float seconds, bool attenuated);
    void scrollToTop(float seconds, bool attenuated) { scrollToPercentVertical(0, seconds, attenuated); }
    void scrollToBottom(float seconds, bool attenuated) { scrollToPercentVertical(100, seconds, attenuated); }
    void jumpToTop() { scrollToPercentVertical(0, 0, false); }
    void jumpToBottom() { scrollToPercentVertical(100, 0, false); }
    void jumpToPercentVertical(float percent) { scrollToPercentVertical(percent, 0, false); }
    void jumpToPercentHorizontal(float percent) { scrollToPercentHorizontal(percent, 0, false); }
    // Moves the content by `delta` design units at once, kept within its
    // ends and along the view's direction: the mouse wheel and the touchpad.
    void scrollBy(Vec2 delta);
    float getScrolledPercentVertical() const;
    float getScrolledPercentHorizontal() const;
    bool isScrolling() const;

    // The window in world space; what the content is cut to.
    bool getClippingRectInWorld(Rect& out) const override;

    // For widgets inside the view (buttons, menus): they hand over each phase
    // of the touch they claimed. Returns true once the view takes the touch
    // for a drag; the widget then cancels its own handling and keeps handing
    // over the rest of the touch.
    bool interceptTouch(TouchPhase phase, const Touch& touch);

    // The nearest scroll view around `node`, or null.
    static ScrollView* enclosing(const Node* node);
    // The front-most shown scroll view under `root` that takes touches and
    // whose window holds `worldPoint`, or null.
    static ScrollView* at(Node* root, Vec2 worldPoint);

    void onEnter() override;
    void onExit() override;

private:
    ScrollView() = default;
    bool init() override;

    bool onTouchBegan(const Touch& touch) override;
    void onTouchMoved(const Touch& touch) override;
    void onTouchEnded(const Touch& touch) override;
    void onTouchCancelled(const Touch& touch) override { onTouchEnded(touch); }
    void beginDrag(const Touch& touch);
    void dragTo(const Touch& touch);
    void endDrag();
    // Container positions that show the ends of the content.
    float minContainerX() const;
    float minContainerY() const;
    Vec2 clampedPosition(Vec2 position) const;
    void stopAutoScroll();
    void moveContainerTo(Vec2 position, float seconds, bool attenuated);

    Node* m_container = nullptr;         // a child; not owned here
    WidgetTouches m_touches{*this, *this};
    ScrollDirection m_direction = ScrollDirection::Vertical;
    bool m_bounce = false;
    float m_dragThreshold = kDragThreshold;
    bool m_touchEnabled = true;
    bool m_clipping = true;

    bool m_scrollBarEnabled = true;
    float m_scrollBarWidth = 4;
    Vec2 m_scrollBarFromCorner{2, 2};
    Color3B m_scrollBarColor{52, 65, 87};
    uint8_t m_scrollBarOpacity = 100;

    // The touch being followed, by the view itself or handed over by a widget.
    bool m_touchDown = false;
    bool m_dragging = false;
    int m_touchId = 0;
    Vec2 m_touchStart;
    Vec2 m_lastTouch;
    Vec2 m_containerAtDragStart;
};

} // namespace engine

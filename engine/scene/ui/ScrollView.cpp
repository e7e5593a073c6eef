/*
 * Scrolls by moving an inner container that holds the children, while the view itself stays in
 * place. The container's position runs from a negative minimum up to 0 on each axis; on the
 * vertical one the minimum shows the top of the content and 0 the bottom. Touches arrive either
 * directly or through interceptTouch from a widget inside the view, and both ways share beginDrag,
 * dragTo and endDrag. Moves made by program and the spring back after a drag go through
 * moveContainerTo, so at most one of them runs at a time.
 */
#include "engine/scene/ui/ScrollView.h"

#include "engine/scene/Director.h"
#include "engine/scene/actions/EaseActions.h"
#include "engine/scene/actions/IntervalActions.h"
#include "engine/scene/events/EventListener.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Marks the one timed move on the container, so that it can be stopped or looked up without
// touching other actions there.
constexpr int kAutoScrollTag = 0x5C011;
// How long the content takes to spring back after a drag past its end.
constexpr float kBounceBackSeconds = 0.3f;
// Past its ends the content follows the finger at this fraction.
constexpr float kOverscrollResistance = 0.5f;
} // namespace

ScrollView* ScrollView::create()
{
    auto* view = new ScrollView();
    return finishCreate(view, view->init());
}

bool ScrollView::init()
{
    setAnchorPoint(Vec2(0, 0));
    setCascadeOpacityEnabled(true);
    m_container = Node::create();
    m_container->setAnchorPoint(Vec2(0, 0));
    // Must be Node's addChild: the view's own version would add the container to itself.
    Node::addChild(m_container, 0, kInvalidTag);

    return true;
}

ScrollView::~ScrollView() {}

// --- Children go into the container ---

void ScrollView::addChild(Node* child, int localZOrder, int tag)
{
    m_container->addChild(child, localZOrder, tag);
}

Node* ScrollView::getChildByTag(int tag) const
{
    return m_container->getChildByTag(tag);
}

Node* ScrollView::getChildByName(const std::string& name) const
{
    return m_container->getChildByName(name);
}

void ScrollView::removeChild(Node* child, bool cleanup)
{
    // Children normally sit in the container. A node attached to the view itself goes to
    // Node::removeChild, and a request to remove the container is ignored because the other
    // methods rely on it.
    if (child && child->getParent() == m_container)
        m_container->removeChild(child, cleanup);
    else if (child != m_container)
        Node::removeChild(child, cleanup);
}

void ScrollView::removeAllChildren()
{
    m_container->removeAllChildren();
}

// --- Geometry ---

float ScrollView::minContainerX() const
{
    // Never above 0, which also keeps the bounds given to std::clamp in order. A view 200 wide
    // with content 500 wide gives -300; content that fits gives 0 and cannot scroll.
    return std::min(0.0f, getContentSize().width - m_container->getContentSize().width);
}

float ScrollView::minContainerY() const
{
    return std::min(0.0f, getContentSize().height - m_container->getContentSize().height);
}

Vec2 ScrollView::clampedPosition(Vec2 position) const
{
    return Vec2(std::clamp(position.x, minContainerX(), 0.0f), std::clamp(position.y, minContainerY(), 0.0f));
}

void ScrollView::setContentSize(Size size)
{
    Node::setContentSize(size);
    // Passing the present size back applies the rule that the container is at least as large as
    // the view, and clamps its position again. The container grows with the view but does not
    // shrink with it.
    setInnerContainerSize(m_container->getContentSize());
}

void ScrollView::setInnerContainerSize(Size size)
{
    const Size view = getContentSize();
    const Size inner(std::max(size.width, view.width), std::max(size.height, view.height));
    // The top edge of the content keeps its distance from the top of the view.
    const Size old = m_container->getContentSize();
    // For example, in a view 200 high, content 500 high at y -250 has its top at 250. Growing it
    // to 700 gives y = 250 - 700 = -450, so the same part stays in sight and the new space is
    // added below.
    const float top = m_container->getPositionY() + old.height;
    m_container->setContentSize(inner);
    // A container with no height yet has no top edge to keep, so the content starts with its top
    // at the top of the view.
    const float y = old.height == 0 ? view.height - inner.height : top - inner.height;
    m_container->setPosition(clampedPosition(Vec2(m_container->getPositionX(), y)));
}

Size ScrollView::getInnerContainerSize() const
{
    return m_container->getContentSize();
}

bool ScrollView::getClippingRectInWorld(Rect& out) const
{
    if (!m_clipping)
        return false;
    out = getWorldBoundingBox();
    return true;
}

void ScrollView::setClippingEnabled(bool enabled)
{
    if (m_clipping == enabled)
        return;
    m_clipping = enabled;
    noteLookChange();
}

void ScrollView::setTouchEnabled(bool enabled)
{
    m_touchEnabled = enabled;
    // The touch in progress is forgotten, so its later moves and its end are ignored.
    if (!enabled && m_touchDown) {
        m_touchDown = false;
        m_dragging = false;
    }
}

ScrollView* ScrollView::enclosing(const Node* node)
{
    // Starts at the parent, so a scroll view passed in does not find itself. With nested views the
    // nearest one is returned.
    for (Node* ancestor = node ? node->getParent() : nullptr; ancestor; ancestor = ancestor->getParent()) {
        if (auto* view = dynamic_cast<ScrollView*>(ancestor))
            return view;
    }
    return nullptr;
}

ScrollView* ScrollView::at(Node* root, Vec2 worldPoint)
{
    if (!root || !root->isVisible())
        return nullptr;
    // Children drawn later are in front: the last match wins.
    ScrollView* found = nullptr;
    for (Node* child : root->getChildren())
        if (ScrollView* view = at(child, worldPoint))
            found = view;
    // A match among the descendants goes before this node, so the inner of two nested scroll views
    // is chosen.
    if (found)
        return found;
    auto* view = dynamic_cast<ScrollView*>(root);
    if (view && view->m_touchEnabled && view->getWorldBoundingBox().containsPoint(worldPoint))
        return view;
    return nullptr;
}

// --- Scrolling by program ---

void ScrollView::stopAutoScroll()
{
    m_container->stopActionByTag(kAutoScrollTag);
}

void ScrollView::moveContainerTo(Vec2 position, float seconds, bool attenuated)
{
    // A move still running would go on changing the position, against the new target.
    stopAutoScroll();
    if (seconds <= 0) {
        m_container->setPosition(position);
        return;
    }
    IntervalAction* move = MoveTo::create(seconds, position);
    if (attenuated)
        move = EaseOut::create(move, 2);
    // The tag goes on the outermost action, after any easing is wrapped around it, because that is
    // the one the container runs.
    move->setTag(kAutoScrollTag);
    m_container->runAction(move);
}

void ScrollView::scrollToPercentVertical(float percent, float seconds, bool attenuated)
{
    if (std::isnan(percent))
        return; // no place to go
    const float fraction = std::clamp(percent, 0.0f, 100.0f) / 100;
    // Percent counts from the top, while y rises towards 0 at the bottom, hence 1 - fraction. With
    // a minimum of -300, 25 percent gives -300 * 0.75 = -225.
    moveContainerTo(Vec2(m_container->getPositionX(), minContainerY() * (1 - fraction)), seconds, attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float seconds, bool attenuated)
{
    if (std::isnan(percent))
        return; // no place to go
    const float fraction = std::clamp(percent, 0.0f, 100.0f) / 100;
    moveContainerTo(Vec2(minContainerX() * fraction, m_container->getPositionY()), seconds, attenuated);
}

void ScrollView::scrollBy(Vec2 delta)
{
    // Ignored during a drag, because dragTo sets the position from where the drag started and
    // would undo the step.
    if (m_direction == ScrollDirection::None || m_dragging)
        return;
    if (m_direction == ScrollDirection::Vertical)
        delta.x = 0;
    if (m_direction == ScrollDirection::Horizontal)
        delta.y = 0;
    moveContainerTo(clampedPosition(m_container->getPosition() + delta), 0, false);
}

float ScrollView::getScrolledPercentVertical() const
{
    const float minY = minContainerY();
    // Content that fits has a minimum of 0 and reports 0 instead of dividing by it. While the
    // content is pulled past an end the result leaves 0 to 100: with a minimum of -300, y = 30
    // gives 110.
    return minY == 0 ? 0 : (1 - m_container->getPositionY() / minY) * 100;
}

float ScrollView::getScrolledPercentHorizontal() const
{
    const float minX = minContainerX();
    return minX == 0 ? 0 : m_container->getPositionX() / minX * 100;
}

bool ScrollView::isScrolling() const
{
    // The spring back after a drag carries the same tag, so it counts as scrolling too.
    return m_dragging || m_container->getActionByTag(kAutoScrollTag) != nullptr;
}

// --- Touches ---

void ScrollView::onEnter()
{
    Node::onEnter();
    m_touches.attach();
}

void ScrollView::onExit()
{
    m_touches.detach();
    m_touchDown = false;
    m_dragging = false;
    Node::onExit();
}

bool ScrollView::onTouchBegan(const Touch& touch)
{
    // Only one finger scrolls: a second touch is refused while one is down, including one that
    // came in through interceptTouch.
    if (!m_touchEnabled || m_touchDown || !hitTest(touch.location))
        return false;
    beginDrag(touch);
    return true;
}

void ScrollView::onTouchMoved(const Touch& touch)
{
    if (m_touchDown && touch.id == m_touchId)
        dragTo(touch);
}

void ScrollView::onTouchEnded(const Touch& touch)
{
    if (m_touchDown && touch.id == m_touchId)
        endDrag();
}

// Lets a widget that holds the touch share it with the view. True for Moved means that the touch
// is now a drag and the widget should let go; until then the widget keeps its pressed look.
bool ScrollView::interceptTouch(TouchPhase phase, const Touch& touch)
{
    if (!m_touchEnabled)
        return false;
    switch (phase) {
    case TouchPhase::Began:
        if (!m_touchDown)
            beginDrag(touch);
        return false;
    case TouchPhase::Moved:
        if (!m_touchDown || touch.id != m_touchId)
            return false;
        dragTo(touch);
        return m_dragging;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: {
        if (!m_touchDown || touch.id != m_touchId)
            return false;
        // Read before endDrag, which clears the flag.
        const bool wasDragging = m_dragging;
        endDrag();
        return wasDragging;
    }
    }
    return false;
}

void ScrollView::beginDrag(const Touch& touch)
{
    // The touch is only noted here. Nothing moves, and a running scroll goes on, until dragTo sees
    // the finger pass the threshold.
    m_touchDown = true;
    m_dragging = false;
    m_touchId = touch.id;
    m_touchStart = touch.location;
    m_lastTouch = touch.location;
}

void ScrollView::dragTo(const Touch& touch)
{
    m_lastTouch = touch.location;
    const bool vertical = m_direction == ScrollDirection::Vertical || m_direction == ScrollDirection::Both;
    const bool horizontal = m_direction == ScrollDirection::Horizontal || m_direction == ScrollDirection::Both;
    Vec2 moved = touch.location - m_touchStart;
    // Movement along a locked axis is dropped before the threshold test, so a sideways swipe does
    // not start a drag in a vertical view.
    moved = Vec2(horizontal ? moved.x : 0, vertical ? moved.y : 0);
    if (!m_dragging) {
        if (moved.length() <= m_dragThreshold)
            return;
        // From here the content follows the finger, starting where it is now.
        m_dragging = true;
        stopAutoScroll();
        // The start is moved to the present point, so the distance used up by the threshold is not
        // added to the content's movement.
        m_touchStart = touch.location;
        m_containerAtDragStart = m_container->getPosition();
        return;
    }
    const Vec2 wanted = m_containerAtDragStart + moved;
    const Vec2 inside = clampedPosition(wanted);
    // Within the range wanted and inside are equal and the content follows the finger exactly.
    // Past an end only part of the excess counts: with a wanted y of 40 and a limit of 0, the
    // content stops at 0 + 40 * 0.5 = 20.
    Vec2 position = inside;
    if (m_bounce)
        position = inside + (wanted - inside) * kOverscrollResistance;
    m_container->setPosition(position);
}

void ScrollView::endDrag()
{
    m_touchDown = false;
    // A tap that never became a drag leaves the container alone.
    if (!m_dragging)
        return;
    m_dragging = false;
    const Vec2 inside = clampedPosition(m_container->getPosition());
    // Content let go inside its range stays where it is; only content past an end is moved back to
    // it.
    if (!(inside == m_container->getPosition()))
        moveContainerTo(inside, kBounceBackSeconds, true);
}

} // namespace engine

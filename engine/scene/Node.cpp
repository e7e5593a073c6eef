/*
 * Implements the scene tree: links between parents and children, transforms, look, drawing, and
 * entering and leaving the running scene. Timers and actions live in the director's services with
 * the node as their target; they wait paused until the node runs, onExit pauses them again, and
 * cleanup or the destructor removes them. The child order and the local transform are worked out
 * late, at the first read after a change. Enter, exit and cleanup walk over copies of the child
 * list, because the calls they make may add or remove nodes.
 */
#include "engine/scene/Node.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/render/Canvas.h"
#include "engine/scene/actions/Action.h"

#include <cassert>
#include <cmath>

namespace engine {

namespace {

// Opacity and colour channels multiply as fractions of 255.
uint8_t multiplyChannel(uint8_t a, uint8_t b)
{
    // Widened to unsigned before multiplying; the 127 rounds to the nearest value. 128 with 128
    // gives 64, and 255 leaves the other channel unchanged.
    return static_cast<uint8_t>((static_cast<unsigned>(a) * b + 127) / 255);
}

// Does `box` overlap `clip`? A box without width or height (a bare node)
// counts when it lies on the clip.
bool overlaps(const Rect& box, const Rect& clip)
{
    // A box with a width must truly reach into the clip, while one without may lie on its edge.
    // With a clip from 0 to 100, a box from 100 to 150 is outside, but a zero-width box at 100 is
    // inside.
    const bool xOverlap = box.size.width > 0 ? box.maxX() > clip.minX() && box.minX() < clip.maxX()
                                             : box.minX() >= clip.minX() && box.minX() <= clip.maxX();
    const bool yOverlap = box.size.height > 0 ? box.maxY() > clip.minY() && box.minY() < clip.maxY()
                                              : box.minY() >= clip.minY() && box.minY() <= clip.maxY();
    return xOverlap && yOverlap;
}

} // namespace

Node::Node()
    : m_orderOfArrival(s_nextOrderOfArrival++)
{
}

Node* Node::create()
{
    auto* node = new Node();
    return finishCreate(node, node->init());
}

Node::~Node()
{
    // A node freed without cleanup (never added, or removed with cleanup off)
    // still leaves nothing behind in the engine's services.
    if (Director::isAlive()) {
        Director& director = Director::getInstance();
        director.getActionManager().removeAllActionsFromTarget(this);
        director.getScheduler().unscheduleAllForTarget(this);
        if (m_listenerCount > 0)
            director.getEventDispatcher().removeListenersForNode(this);
    }
    // m_children is destroyed after this body, and a child that someone else retains lives on; it
    // must not keep a pointer to the freed parent.
    for (Node* child : m_children)
        child->m_parent = nullptr;
}

// --- Tree ---

void Node::addChild(Node* child)
{
    assert(child);
    // Keeps the z order and tag the child already carries.
    addChild(child, child->m_localZOrder, child->m_tag);
}

void Node::addChild(Node* child, int localZOrder)
{
    assert(child);
    addChild(child, localZOrder, child->m_tag);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name)
{
    assert(child);
    child->setName(name);
    addChild(child, localZOrder, child->m_tag);
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    assert(child && child != this);
    assert(!child->m_parent && "the child already has a parent");
    // Where asserts are compiled out, a null child or one that still has a parent is left as it is
    // and not added.
    if (!child || child->m_parent)
        return;
    child->m_tag = tag;
    child->m_localZOrder = localZOrder;
    // A fresh number puts the child behind the siblings that share its z order, even if it was
    // created before them.
    child->m_orderOfArrival = s_nextOrderOfArrival++;
    child->m_parent = this;
    m_children.pushBack(child);
    m_childrenNeedSorting = true;
    noteLookChange();
    // Comes last, so the child's onEnter already finds its parent and its place in the tree. Under
    // a parent that is not running, the child enters later, with the parent.
    if (m_running)
        child->onEnter();
}

const RefVector<Node>& Node::getChildren() const
{
    sortChildrenIfNeeded();
    return m_children;
}

// Sorting waits until the list is read, so a run of addChild calls costs one sort.
void Node::sortChildrenIfNeeded() const
{
    if (!m_childrenNeedSorting)
        return;
    m_children.stableSort([](const Node* a, const Node* b) {
        // Lower z first, then earlier arrival: (z 1, arrival 5), (z 0, arrival 9), (z 1, arrival
        // 3) end up as arrivals 9, 3, 5.
        if (a->m_localZOrder != b->m_localZOrder)
            return a->m_localZOrder < b->m_localZOrder;
        return a->m_orderOfArrival < b->m_orderOfArrival;
    });
    m_childrenNeedSorting = false;
}

// Looks at direct children only and returns the first match in drawing order when several share
// the tag.
Node* Node::getChildByTag(int tag) const
{
    for (Node* child : getChildren()) {
        if (child->m_tag == tag)
            return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    for (Node* child : getChildren()) {
        if (child->m_name == name)
            return child;
    }
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (m_parent)
        m_parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (!child || child->m_parent != this)
        return;
    detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup)
{
    // Keep the child alive through its own exit and cleanup; it may be freed
    // at the end of this function.
    child->retain();
    // Exit and cleanup run while the child is still linked, so its call-backs can reach the
    // parent. Without cleanup its timers and actions stay registered but paused, and go on when
    // the node is added to a running parent again.
    if (child->m_running)
        child->onExit();
    if (cleanup)
        child->cleanup();
    // onExit may already have removed it (a node that removes itself on exit).
    if (child->m_parent == this) {
        child->m_parent = nullptr;
        m_children.eraseObject(child);
        noteLookChange();
    }
    // Drops the reference taken above; the child must not be touched after this.
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* child = getChildByTag(tag))
        removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    // A copy: exits and cleanups may change the list.
    RefVector<Node> children = m_children;
    // A child that an earlier removal already took away has another parent or none, and
    // removeChild passes over it.
    for (Node* child : children)
        removeChild(child, cleanup);
}

void Node::reorderChild(Node* child, int localZOrder)
{
    if (!child || child->m_parent != this)
        return;
    child->m_localZOrder = localZOrder;
    // Even with an unchanged z order, the child moves behind its siblings of the same z.
    child->m_orderOfArrival = s_nextOrderOfArrival++;
    m_childrenNeedSorting = true;
    noteLookChange();
}

void Node::setLocalZOrder(int z)
{
    // The parent has to know, or its list would stay in the old order.
    if (m_parent)
        m_parent->reorderChild(this, z);
    else
        m_localZOrder = z;
}

// Drops the actions, timers and listeners of the whole subtree but leaves the tree itself linked.
void Node::cleanup()
{
    if (Director::isAlive()) {
        Director& director = Director::getInstance();
        director.getActionManager().removeAllActionsFromTarget(this);
        director.getScheduler().unscheduleAllForTarget(this);
        if (m_listenerCount > 0)
            director.getEventDispatcher().removeListenersForNode(this);
    }
    RefVector<Node> children = m_children;
    for (Node* child : children)
        child->cleanup();
}

// --- Geometry ---

void Node::markTransformDirty()
{
    // Only the node's own matrix is cached. World transforms are multiplied anew up the parent
    // chain, so the children need no mark.
    m_localTransformDirty = true;
    noteLookChange();
}

void Node::setPosition(Vec2 position)
{
    if (m_position == position)
        return;
    m_position = position;
    markTransformDirty();
}

void Node::setAnchorPoint(Vec2 anchor)
{
    if (m_anchorPoint == anchor)
        return;
    m_anchorPoint = anchor;
    markTransformDirty();
}

Vec2 Node::getAnchorPointInPoints() const
{
    return Vec2(m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height);
}

void Node::setContentSize(Size size)
{
    if (m_contentSize == size)
        return;
    // The anchor is a fraction of the size, so a new size also shifts the local transform.
    m_contentSize = size;
    markTransformDirty();
}

void Node::setScale(float scale)
{
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY)
{
    if (m_scaleX == scaleX && m_scaleY == scaleY)
        return;
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleX(float scaleX)
{
    setScale(scaleX, m_scaleY);
}

void Node::setScaleY(float scaleY)
{
    setScale(m_scaleX, scaleY);
}

void Node::setRotation(float degrees)
{
    if (m_rotation == degrees)
        return;
    m_rotation = degrees;
    markTransformDirty();
}

AffineTransform Node::getNodeToParentTransform() const
{
    if (m_localTransformDirty) {
        // translate(position) * rotate * scale * translate(-anchor), multiplied out.
        float cs = 1, sn = 0;
        if (m_rotation != 0) {
            // Degrees count clockwise while cos and sin turn the other way with y pointing up,
            // hence the minus: at 90 degrees the node's x axis points to (0, -1), downwards.
            const float radians = -m_rotation * 3.14159265358979323846f / 180.0f;
            cs = std::cos(radians);
            sn = std::sin(radians);
        }
        const float a = cs * m_scaleX, b = sn * m_scaleX;
        const float c = -sn * m_scaleY, d = cs * m_scaleY;
        const Vec2 anchor = getAnchorPointInPoints();
        // The last two terms make the anchor land on the position. Size 200 x 100, anchor (0.5,
        // 0.5), scale 2 and position (300, 400) give an offset of (100, 300), and the local centre
        // (100, 50) maps to (300, 400).
        m_localTransform = {
            a, b, c, d, m_position.x - (a * anchor.x + c * anchor.y), m_position.y - (b * anchor.x + d * anchor.y)};
        m_localTransformDirty = false;
    }
    return m_localTransform;
}

AffineTransform Node::getNodeToWorldTransform() const
{
    AffineTransform transform = getNodeToParentTransform();
    // Each ancestor's matrix is applied after what has been gathered so far, from the parent up to
    // the root.
    for (const Node* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent)
        transform = ancestor->getNodeToParentTransform().after(transform);
    return transform;
}

AffineTransform Node::getWorldToNodeTransform() const
{
    return getNodeToWorldTransform().inverted();
}

Vec2 Node::convertToWorldSpace(Vec2 local) const
{
    return getNodeToWorldTransform().apply(local);
}

Vec2 Node::convertToNodeSpace(Vec2 world) const
{
    return getWorldToNodeTransform().apply(world);
}

Vec2 Node::getWorldPosition() const
{
    // The position is given in the parent's space, so the parent converts it; this is where the
    // anchor point lies, not the bottom left corner.
    return m_parent ? m_parent->convertToWorldSpace(m_position) : m_position;
}

Rect Node::getBoundingBox() const
{
    return getNodeToParentTransform().applyToRect(Rect(Vec2(), m_contentSize));
}

Rect Node::getWorldBoundingBox() const
{
    return getNodeToWorldTransform().applyToRect(Rect(Vec2(), m_contentSize));
}

// A plain node does not clip. An override that does fills the rect in world space and returns
// true; hitTest, isShown and visit all ask here.
bool Node::getClippingRectInWorld(Rect&) const
{
    return false;
}

bool Node::hitTest(Vec2 worldPoint) const
{
    // Tested in the node's own space, so rotation and scale are taken into account. Visibility is
    // not looked at here.
    const Vec2 local = convertToNodeSpace(worldPoint);
    if (!Rect(Vec2(), m_contentSize).containsPoint(local))
        return false;
    Rect clip;
    for (const Node* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
        if (ancestor->getClippingRectInWorld(clip) && !clip.containsPoint(worldPoint))
            return false;
    }
    return true;
}

// --- Look ---

void Node::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    // Under a hidden ancestor nothing changes on the screen. The node's own flag is left out of
    // the test, since hiding it is a change as well.
    if (!m_parent || m_parent->isVisibleWithAncestors())
        noteVisualChange();
}

bool Node::isVisibleWithAncestors() const
{
    for (const Node* node = this; node; node = node->m_parent) {
        if (!node->m_visible)
            return false;
    }
    return true;
}

bool Node::isShown() const
{
    for (const Node* node = this; node; node = node->m_parent) {
        if (!node->m_visible)
            return false;
    }
    Rect clip;
    bool boxKnown = false;
    Rect box;
    for (const Node* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
        if (!ancestor->getClippingRectInWorld(clip))
            continue;
        // The world box is computed at the first clipping ancestor and reused, so nodes without
        // one never pay for it.
        if (!boxKnown) {
            box = getWorldBoundingBox();
            boxKnown = true;
        }
        if (!overlaps(box, clip))
            return false;
    }
    return true;
}

void Node::setOpacity(uint8_t opacity)
{
    if (m_opacity == opacity)
        return;
    m_opacity = opacity;
    noteLookChange();
}

uint8_t Node::getDisplayedOpacity() const
{
    // The parent's flag decides, and the climb ends at the first parent with cascading off. An own
    // opacity of 128 under a parent displayed at 128 gives 64; with the parent's flag off it stays
    // 128.
    if (m_parent && m_parent->m_cascadeOpacity)
        return multiplyChannel(m_opacity, m_parent->getDisplayedOpacity());
    return m_opacity;
}

void Node::setCascadeOpacityEnabled(bool enabled)
{
    if (m_cascadeOpacity == enabled)
        return;
    m_cascadeOpacity = enabled;
    noteLookChange();
}

void Node::setColor(Color3B color)
{
    if (m_color == color)
        return;
    m_color = color;
    noteLookChange();
}

Color3B Node::getDisplayedColor() const
{
    // Follows the same rule as the opacity, channel by channel.
    if (m_parent && m_parent->m_cascadeColor) {
        const Color3B parent = m_parent->getDisplayedColor();
        return Color3B(multiplyChannel(m_color.r, parent.r), multiplyChannel(m_color.g, parent.g),
                       multiplyChannel(m_color.b, parent.b));
    }
    return m_color;
}

void Node::setCascadeColorEnabled(bool enabled)
{
    if (m_cascadeColor == enabled)
        return;
    m_cascadeColor = enabled;
    noteLookChange();
}

// --- Drawing ---

void Node::visit(Canvas& canvas, const AffineTransform& parentToWorld) const
{
    // Skips the whole subtree, not just this node.
    if (!m_visible)
        return;
    const AffineTransform toWorld = parentToWorld.after(getNodeToParentTransform());
    const auto& children = getChildren();
    Rect clip;
    // Only the answer is used here; the clip pushed is the content box under this node's
    // transform. It is set before anything is drawn, so children behind the node are clipped too.
    const bool clips = getClippingRectInWorld(clip);
    size_t i = 0;
    if (clips)
        canvas.pushClip(m_contentSize, toWorld);
    // Relies on the sorted list: children with z -1, 0 and 2 are drawn as -1, the node itself, 0,
    // 2.
    for (; i < children.size() && children[i]->m_localZOrder < 0; ++i)
        children[i]->visit(canvas, toWorld);
    draw(canvas, toWorld);
    for (; i < children.size(); ++i)
        children[i]->visit(canvas, toWorld);
    if (clips)
        canvas.popClip();
}

void Node::draw(Canvas&, const AffineTransform&) const {}

// --- Lifecycle ---

void Node::onEnter()
{
    // Set before the children enter, so a child added from one of their call-backs enters at once
    // through addChild; the check in the loop then keeps a child from entering twice.
    m_running = true;
    resume();
    RefVector<Node> children = getChildren();
    for (Node* child : children) {
        // A sibling's onEnter may have removed it already.
        if (child->m_parent == this && !child->m_running)
            child->onEnter();
    }
}

void Node::onExit()
{
    RefVector<Node> children = getChildren();
    for (Node* child : children) {
        if (child->m_parent == this && child->m_running)
            child->onExit();
    }
    // The children have left by now; the node stops its own timers and actions last, the reverse
    // of onEnter.
    pause();
    m_running = false;
}

Scene* Node::getScene() const
{
    const Node* root = this;
    while (root->m_parent)
        root = root->m_parent;
    // Null when the topmost node is not a Scene, as in a subtree that has not been added yet.
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// --- Actions ---

Action* Node::runAction(Action* action)
{
    assert(action);
    // An action given to a node that is not running is added paused and starts with the resume in
    // onEnter.
    Director::getInstance().getActionManager().addAction(action, this, !m_running);
    return action;
}

void Node::stopAllActions()
{
    Director::getInstance().getActionManager().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action)
{
    Director::getInstance().getActionManager().removeAction(action);
}

void Node::stopActionByTag(int tag)
{
    Director::getInstance().getActionManager().removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const
{
    return Director::getInstance().getActionManager().getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const
{
    return Director::getInstance().getActionManager().getNumberOfRunningActionsInTarget(this);
}

// --- Timers ---

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key)
{
    schedule(std::move(callback), interval, Scheduler::kRepeatForever, 0, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                    const std::string& key)
{
    // As with actions, a timer set before the node runs is added paused.
    Director::getInstance().getScheduler().schedule(std::move(callback), this, interval, repeat, delay, !m_running,
                                                    key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key)
{
    schedule(std::move(callback), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key)
{
    Director::getInstance().getScheduler().unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const
{
    return Director::getInstance().getScheduler().isScheduled(key, this);
}

void Node::scheduleUpdate(int priority)
{
    // The call-back holds a bare pointer to the node; cleanup and the destructor unschedule it, so
    // it does not outlive the node.
    Director::getInstance().getScheduler().scheduleUpdate([this](float dt) { update(dt); }, this, priority, !m_running);
}

void Node::unscheduleUpdate()
{
    Director::getInstance().getScheduler().unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::unscheduleAllCallbacks()
{
    Director::getInstance().getScheduler().unscheduleAllForTarget(this);
}

// Acts on this node alone; children keep running unless they are paused themselves, as onExit does
// by visiting each one.
void Node::pause()
{
    Director& director = Director::getInstance();
    director.getScheduler().pauseTarget(this);
    director.getActionManager().pauseTarget(this);
}

void Node::resume()
{
    Director& director = Director::getInstance();
    director.getScheduler().resumeTarget(this);
    director.getActionManager().resumeTarget(this);
}

} // namespace engine

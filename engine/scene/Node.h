#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class Action;
class Canvas;
class Scene;

// Finishes a `create()`: runs the object's initialisation, hands the first
// reference to the autorelease pool, or frees the object when it failed.
template <typename T>
T* finishCreate(T* object, bool initialised)
{
    if (!initialised) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

// One element of the scene graph. A parent holds a reference on each child;
// children are kept in drawing order: ascending local z-order, ties in order
// of arrival (a child whose z-order changes arrives anew).
//
// Geometry: `position` is where the anchor point sits in the parent's space;
// the anchor is a fraction of the content size. A node's local transform is
// translate(position) * rotate(clockwise degrees) * scale * translate(-anchor
// in points). World space is the design space (720 x 1280, origin bottom left).
//
// Lifecycle: `onEnter` runs when the node joins a running scene, `onExit` when
// it leaves one. Timers and actions of a node that is not running are paused.
// `cleanup` (done by removal unless asked not to) stops the node's actions,
// timers and event listeners, and those of its descendants.
class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    ~Node() override;

    virtual bool init() { return true; }

    // The engine type the automation driver reports: "Node", "Sprite", ...
    virtual const char* typeName() const { return "Node"; }
    // The game's own class name ("MainScene", "KDPopup"); empty by default.
    void setClassName(const std::string& name) { m_className = name; }
    const std::string& getClassName() const { return m_className; }
    // The asset path of the picture this node shows, empty for nodes without one.
    virtual std::string getImagePath() const { return {}; }

    // --- Tree ---
    // The overloads without z-order or tag keep the child's own.
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);

    Node* getParent() const { return m_parent; }
    // In drawing order.
    const RefVector<Node>& getChildren() const;
    size_t getChildrenCount() const { return m_children.size(); }
    // The first child (in drawing order) with that tag or name; null if none.
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;

    // Removal may free the node at once: read what you need first.
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);
    // Changes a child's z-order; it then comes after its siblings of equal z-order.
    void reorderChild(Node* child, int localZOrder);

    // Stops actions, timers and listeners of this node and its descendants.
    virtual void cleanup();

    // --- Identity ---
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return m_localZOrder; }

    // --- Geometry ---
    virtual void setPosition(Vec2 position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 getPosition() const { return m_position; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }

    void setAnchorPoint(Vec2 anchor);
    Vec2 getAnchorPoint() const { return m_anchorPoint; }
    Vec2 getAnchorPointInPoints() const;

    virtual void setContentSize(Size size);
    Size getContentSize() const { return m_contentSize; }

    void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    void setScaleX(float scaleX);
    void setScaleY(float scaleY);
    // The x scale; meant for nodes scaled uniformly.
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }

    // Degrees, clockwise on screen.
    void setRotation(float degrees);
    float getRotation() const { return m_rotation; }

    // The node's box in its parent's space.
    Rect getBoundingBox() const;
    // The node's box in world (design) space.
    Rect getWorldBoundingBox() const;

    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    // The world position of the anchor point (what the driver reports as x, y).
    Vec2 getWorldPosition() const;

    // True when the world point falls on the node's content rectangle and
    // inside the clipping of every clipping ancestor: what a tap must hit.
    bool hitTest(Vec2 worldPoint) const;

    // A clipping node (a scroll view) gives the world rectangle its
    // descendants are cut to. Plain nodes clip nothing.
    virtual bool getClippingRectInWorld(Rect& out) const;

    // --- Look ---
    virtual void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    // Visible with every ancestor, and inside the clipping of any clipping
    // ancestor (the node's world box overlaps it).
    bool isShown() const;

    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return m_opacity; }
    // The opacity as drawn: multiplied by the parent's displayed opacity when
    // the parent cascades its opacity.
    uint8_t getDisplayedOpacity() const;
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }

    virtual void setColor(Color3B color);
    Color3B getColor() const { return m_color; }
    // The colour as drawn: multiplied channel by channel with the parent's
    // displayed colour when the parent cascades its colour.
    Color3B getDisplayedColor() const;
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return m_cascadeColor; }

    // --- Drawing ---
    // Draws this node and its subtree in drawing order (children below zero,
    // the node, the others), cut to the clipping of clipping nodes. Hidden
    // subtrees cost nothing. `parentToWorld` is the parent's world transform.
    void visit(Canvas& canvas, const AffineTransform& parentToWorld) const;
    // Draws the node's own content; `nodeToWorld` maps its local space to
    // design space. Plain nodes draw nothing.
    virtual void draw(Canvas& canvas, const AffineTransform& nodeToWorld) const;

    // --- Lifecycle ---
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return m_running; }
    // The scene this node is in, or null.
    Scene* getScene() const;

    // --- Actions ---
    // Returns the action, which the action manager now retains.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- Timers ---
    // Every `interval` seconds (0: every frame) until unscheduled. The
    // callback gets the time since its previous call. See Scheduler.h for the
    // rule when the interval is shorter than a frame.
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    // Fires `repeat` + 1 times: first after `delay`, then every `interval`.
    void schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // Calls `update(dt)` every frame.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    virtual void update(float dt);
    void unscheduleAllCallbacks();
    // Pauses or resumes the node's own timers and actions (not its children's).
    void pause();
    void resume();

    // The count of changes to anything drawn, across all nodes; the renderer
    // draws only when it moved. Every setter that changes the look bumps it.
    static uint64_t visualChangeCount() { return s_visualChangeCount; }
    static void noteVisualChange() { ++s_visualChangeCount; }
    // Visible, and every ancestor too: whether a change of this node's look
    // can show at all.
    bool isVisibleWithAncestors() const;

    // Listener bookkeeping for the event dispatcher.
    void adjustListenerCount(int delta) { m_listenerCount += delta; }
    int listenerCount() const { return m_listenerCount; }

protected:
    Node();

    // A change of this node's own look: counted only where it can show, so
    // that a hidden node that keeps moving (a hidden spinner) costs no frames.
    // Showing the node again counts as the change.
    void noteLookChange()
    {
        if (isVisibleWithAncestors())
            noteVisualChange();
    }

    // Children as stored, sorted into drawing order first.
    void sortChildrenIfNeeded() const;

private:
    void detachChild(Node* child, bool cleanup);
    void markTransformDirty();

    Node* m_parent = nullptr; // not owned; the parent holds a reference on us
    mutable RefVector<Node> m_children;
    mutable bool m_childrenNeedSorting = false;

    int m_tag = kInvalidTag;
    std::string m_name;
    std::string m_className;
    int m_localZOrder = 0;
    uint64_t m_orderOfArrival = 0;

    Vec2 m_position;
    Vec2 m_anchorPoint;
    Size m_contentSize;
    float m_scaleX = 1;
    float m_scaleY = 1;
    float m_rotation = 0;
    mutable AffineTransform m_localTransform;
    mutable bool m_localTransformDirty = true;

    bool m_visible = true;
    uint8_t m_opacity = 255;
    Color3B m_color = Color3B::white();
    bool m_cascadeOpacity = false;
    bool m_cascadeColor = false;

    bool m_running = false;
    int m_listenerCount = 0;

    static inline uint64_t s_visualChangeCount = 0;
    static inline uint64_t s_nextOrderOfArrival = 0;
};

} // namespace engine

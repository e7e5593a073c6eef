/*
 * Keeps the registered listeners and routes touches and keys to them. Each Began touch and each
 * key builds a fresh, retained and sorted list, so callbacks may add or remove listeners without
 * disturbing the loop; the registered flag, checked before a call, drops the removed ones. The
 * claimers of a touch are stored in m_touches under its id, and later phases go straight to them
 * without sorting again. A node's listener count changes along with registration, since it decides
 * whether the node gets a place in the drawing order.
 */
#include "engine/scene/events/EventDispatcher.h"

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/events/Event.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

// Numbers the shown nodes that have listeners in drawing order: children
// below zero, the node, then the others. Hidden subtrees get nothing.
void numberInDrawingOrder(const Node* node, std::unordered_map<const Node*, int>& order, int& next)
{
    if (!node->isVisible())
        return;
    const auto& children = node->getChildren();
    size_t i = 0;
    // Relies on the children being sorted by local z order, as the loop stops at the first child
    // at 0 or above.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        numberInDrawingOrder(children[i], order, next);
    // Nodes without listeners take no map entry but still use up a number. A child at z -1, its
    // parent and a child at z 1 get 0, 1 and 2, so a higher number is nearer the front.
    if (node->listenerCount() > 0)
        order[node] = next;
    ++next;
    for (; i < children.size(); ++i)
        numberInDrawingOrder(children[i], order, next);
}

// Keeps the listener's node alive while its callback runs.
class NodeGuard {
public:
    explicit NodeGuard(Node* node)
        : m_node(node)
    {
        if (m_node)
            m_node->retain();
    }
    ~NodeGuard()
    {
        if (m_node)
            m_node->release();
    }
    NodeGuard(const NodeGuard&) = delete;
    NodeGuard& operator=(const NodeGuard&) = delete;

private:
    Node* m_node;
};

} // namespace

EventDispatcher::~EventDispatcher()
{
    // Goes through the normal removal, so that listeners still retained elsewhere lose their flag
    // and node pointer and the nodes' counts go back down.
    removeAllListeners();
}

void EventDispatcher::addListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    assert(listener && node && !listener->m_registered);
    // Repeats the assert for builds that compile it out: a listener is registered once at a time,
    // or the node's count would rise twice for it.
    if (!listener || !node || listener->m_registered)
        return;
    listener->m_node = node;
    listener->m_fixedPriority = 0;
    listener->m_registered = true;
    // Paired with the -1 in removeEventListener. At 0 the node is left out of the drawing order
    // and removeListenersForNode returns early.
    node->adjustListenerCount(1);
    m_listeners.pushBack(listener);
}

void EventDispatcher::addListenerWithFixedPriority(EventListener* listener, int priority)
{
    assert(listener && !listener->m_registered);
    if (!listener || listener->m_registered)
        return;
    listener->m_node = nullptr;
    listener->m_fixedPriority = priority;
    listener->m_registered = true;
    m_listeners.pushBack(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener)
{
    if (!listener || !listener->m_registered)
        return;
    // The fields are reset before the erase, which may drop the last reference to the listener.
    listener->m_registered = false;
    if (listener->m_node) {
        listener->m_node->adjustListenerCount(-1);
        listener->m_node = nullptr;
    }
    // The listener may still be held by a dispatch in progress; it sees the flag.
    m_listeners.eraseObject(listener);
}

void EventDispatcher::removeListenersForNode(Node* node)
{
    if (!node || node->listenerCount() == 0)
        return;
    // Collected first, because removeEventListener erases from m_listeners and would upset a loop
    // over it.
    std::vector<EventListener*> bound;
    for (EventListener* listener : m_listeners) {
        if (listener->m_node == node)
            bound.push_back(listener);
    }
    for (EventListener* listener : bound)
        removeEventListener(listener);
}

void EventDispatcher::removeAllListeners()
{
    // Touches held down are forgotten without a call to onTouchCancelled. The copy below keeps the
    // loop valid while m_listeners shrinks.
    m_touches.clear();
    RefVector<EventListener> all = m_listeners;
    for (EventListener* listener : all)
        removeEventListener(listener);
}

template <typename ListenerType>
RefVector<ListenerType> EventDispatcher::listenersInOrder() const
{
    std::unordered_map<const Node*, int> drawOrder;
    // Without a running scene the map stays empty, and just the fixed-priority listeners can
    // qualify.
    if (Scene* scene = Director::getInstance().getRunningScene()) {
        int next = 0;
        numberInDrawingOrder(scene, drawOrder, next);
    }

    struct Candidate {
        ListenerType* listener;
        int group;    // 0: negative fixed, 1: scene graph, 2: other fixed
        int priority; // within the group, ascending
        size_t arrival;
    };
    std::vector<Candidate> candidates;
    for (size_t i = 0; i < m_listeners.size(); ++i) {
        auto* listener = dynamic_cast<ListenerType*>(m_listeners[i]);
        if (!listener || !listener->isEnabled())
            continue;
        if (Node* node = listener->getNode()) {
            auto it = drawOrder.find(node);
            if (it == drawOrder.end() || !node->isRunning())
                continue; // not in the running scene, or hidden
            // Negated so that the ascending sort puts the front-most node first: drawing numbers 2
            // and 5 become -2 and -5, and -5 sorts ahead.
            candidates.push_back({listener, 1, -it->second, i});
        } else {
            const int priority = listener->getFixedPriority();
            // A priority of -1 lands in group 0, ahead of the nodes; 0 and 5 land in group 2,
            // behind them.
            candidates.push_back({listener, priority < 0 ? 0 : 2, priority, i});
        }
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.priority != b.priority)
            return a.priority < b.priority;
        // std::sort does not keep equal elements in order, so listeners on the same node or with
        // the same priority are told apart by order of registration.
        return a.arrival < b.arrival;
    });
    RefVector<ListenerType> ordered;
    ordered.reserve(candidates.size());
    for (const Candidate& candidate : candidates)
        ordered.pushBack(candidate.listener);
    return ordered;
}

bool EventDispatcher::dispatchTouch(TouchPhase phase, Vec2 designPoint, int touchId)
{
    if (phase == TouchPhase::Began) {
        if (m_touches.count(touchId))
            cancelTouch(touchId);
        ActiveTouch active;
        active.touch.id = touchId;
        active.touch.startLocation = designPoint;
        active.touch.location = designPoint;
        active.touch.previousLocation = designPoint;

        Event event(Event::Type::Touch);
        for (TouchListener* listener : listenersInOrder<TouchListener>()) {
            if (!listener->isRegistered() || !listener->onTouchBegan)
                continue;
            event.setCurrentTarget(listener->getNode());
            bool claimed;
            {
                // The guard keeps its own node pointer, since the callback may unregister the
                // listener and so clear getNode().
                NodeGuard guard(listener->getNode());
                claimed = listener->onTouchBegan(active.touch, &event);
            }
            // A listener unregistered during its own callback neither claims nor swallows the
            // touch, even if it returned true.
            if (claimed && listener->isRegistered()) {
                active.claimedBy.pushBack(listener);
                if (listener->isSwallowTouches())
                    break;
            }
            // Stopping the event ends delivery but keeps the claims made so far.
            if (event.isStopped())
                break;
        }
        const bool claimed = !active.claimedBy.empty();
        // An unclaimed touch leaves no entry, so its later moves and its end find nothing and
        // return false.
        if (claimed)
            m_touches[touchId] = std::move(active);
        return claimed;
    }

    auto it = m_touches.find(touchId);
    if (it == m_touches.end())
        return false;
    it->second.touch.previousLocation = it->second.touch.location;
    it->second.touch.location = designPoint;
    // Copies: a callback may start or end touches.
    const Touch touch = it->second.touch;
    RefVector<TouchListener> claimers = it->second.claimedBy;
    // Ended and Cancelled drop the entry before the callbacks run, so a callback that begins a
    // touch with the same id starts afresh. `it` must not be used after this.
    if (phase != TouchPhase::Moved)
        m_touches.erase(it);

    Event event(Event::Type::Touch);
    bool told = false;
    for (TouchListener* listener : claimers) {
        if (!listener->isRegistered())
            continue;
        const auto& callback = phase == TouchPhase::Moved ? listener->onTouchMoved
            : phase == TouchPhase::Ended                  ? listener->onTouchEnded
                                                          : listener->onTouchCancelled;
        // A registered claimer counts as told even if it has no callback for this phase.
        told = true;
        if (!callback)
            continue;
        event.setCurrentTarget(listener->getNode());
        NodeGuard guard(listener->getNode());
        callback(touch, &event);
        if (event.isStopped())
            break;
    }
    return told;
}

void EventDispatcher::cancelTouch(int touchId)
{
    auto it = m_touches.find(touchId);
    if (it == m_touches.end())
        return;
    // The location is passed by value, so it outlives the entry that dispatchTouch erases.
    dispatchTouch(TouchPhase::Cancelled, it->second.touch.location, touchId);
}

// Keys have no claims: a press and its release are each sorted out afresh, so a release can reach
// a listener that did not hear the press. Delivery goes on until a callback stops the event.
bool EventDispatcher::dispatchKey(KeyCode code, bool pressed)
{
    Event event(Event::Type::Keyboard);
    bool told = false;
    for (KeyboardListener* listener : listenersInOrder<KeyboardListener>()) {
        if (!listener->isRegistered())
            continue;
        const auto& callback = pressed ? listener->onKeyPressed : listener->onKeyReleased;
        told = true;
        if (!callback)
            continue;
        event.setCurrentTarget(listener->getNode());
        NodeGuard guard(listener->getNode());
        callback(code, &event);
        if (event.isStopped())
            break;
    }
    return told;
}

} // namespace engine

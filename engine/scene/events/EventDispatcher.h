#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefVector.h"
#include "engine/scene/events/EventListener.h"
#include "engine/scene/events/KeyCode.h"
#include "engine/scene/events/Touch.h"

#include <map>

namespace engine {

class Node;

// Delivers touches and key presses to listeners, at once, between frames.
//
// Order: fixed-priority listeners with a negative priority first (ascending),
// then listeners bound to nodes, the front-most drawn node first, then fixed
// priorities of 0 and above. A listener whose node is not in the running
// scene or not shown gets nothing. Listeners and nodes removed while an event
// is being delivered are skipped; each node is kept alive while its listener runs.
class EventDispatcher {
public:
    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // The listener lives as long as the node's registration: it is removed
    // when the node is cleaned up or freed.
    void addListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // A listener bound to no node, ordered by `priority` (see above).
    void addListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeListenersForNode(Node* node);
    void removeAllListeners();

    // A touch in design points. A touch id that begins again while active
    // cancels the earlier touch first. Returns whether any listener claimed
    // it (for Began) or was told (for the other phases).
    bool dispatchTouch(TouchPhase phase, Vec2 designPoint, int touchId = 0);
    // Returns whether any keyboard listener was told.
    bool dispatchKey(KeyCode code, bool pressed);

    size_t listenerCount() const { return m_listeners.size(); }
    // Touches now held down.
    size_t activeTouchCount() const { return m_touches.size(); }

private:
    struct ActiveTouch {
        Touch touch;
        RefVector<TouchListener> claimedBy;
    };

    // Listeners of one kind in delivery order, retained for the dispatch.
    template <typename ListenerType>
    RefVector<ListenerType> listenersInOrder() const;
    void cancelTouch(int touchId);

    RefVector<EventListener> m_listeners;
    std::map<int, ActiveTouch> m_touches;
};

} // namespace engine

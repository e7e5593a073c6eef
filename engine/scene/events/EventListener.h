#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/events/KeyCode.h"
#include "engine/scene/events/Touch.h"

#include <functional>

namespace engine {

class Event;
class Node;

// Base of the listeners the event dispatcher holds. A listener bound to a
// node (scene-graph priority) hears only while its node is running and
// shown, and goes away when the node is cleaned up.
class EventListener : public Ref {
public:
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // Set by the dispatcher.
    Node* getNode() const { return m_node; }
    bool isRegistered() const { return m_registered; }
    int getFixedPriority() const { return m_fixedPriority; }

protected:
    EventListener() = default;

private:
    friend class EventDispatcher;
    Node* m_node = nullptr; // not owned; the node unregisters its listeners before it goes
    int m_fixedPriority = 0;
    bool m_registered = false;
    bool m_enabled = true;
};

// Touches one by one. `onTouchBegan` returns true to claim the touch: then
// this listener gets its moves and its end. A claiming listener that swallows
// keeps the touch from the listeners behind it.
class TouchListener : public EventListener {
public:
    static TouchListener* create();

    void setSwallowTouches(bool swallow) { m_swallowTouches = swallow; }
    bool isSwallowTouches() const { return m_swallowTouches; }

    std::function<bool(const Touch&, Event*)> onTouchBegan;
    std::function<void(const Touch&, Event*)> onTouchMoved;
    std::function<void(const Touch&, Event*)> onTouchEnded;
    std::function<void(const Touch&, Event*)> onTouchCancelled;

private:
    TouchListener() = default;
    bool m_swallowTouches = false;
};

class KeyboardListener : public EventListener {
public:
    static KeyboardListener* create();

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    KeyboardListener() = default;
};

} // namespace engine

/*
 * Ties an engine touch listener to a TouchTarget: each touch phase is forwarded to the target,
 * whose answer to the began phase becomes the listener's. Construction only builds the listener;
 * attach registers it under the widget, and detach leaves it intact for a later attach.
 */
#include "engine/scene/ui/WidgetTouches.h"

#include "engine/scene/Director.h"
#include "engine/scene/events/EventListener.h"

namespace engine {

WidgetTouches::WidgetTouches(Node& widget, TouchTarget& target)
    : m_widget(widget)
    , m_listener(TouchListener::create())
{
    // This reference is given back in the destructor, so the listener outlives every detach.
    m_listener->retain();
    m_listener->setSwallowTouches(true);
    // The target is captured by reference and not called here, so a widget may pass itself while
    // still being constructed.
    m_listener->onTouchBegan = [&target](const Touch& touch, Event*) { return target.onTouchBegan(touch); };
    m_listener->onTouchMoved = [&target](const Touch& touch, Event*) { target.onTouchMoved(touch); };
    m_listener->onTouchEnded = [&target](const Touch& touch, Event*) { target.onTouchEnded(touch); };
    m_listener->onTouchCancelled = [&target](const Touch& touch, Event*) { target.onTouchCancelled(touch); };
}

WidgetTouches::~WidgetTouches()
{
    // A widget freed at exit, after the director, has nobody to leave.
    if (Director::isAlive())
        Director::getInstance().getEventDispatcher().removeEventListener(m_listener);
    m_listener->release();
}

void WidgetTouches::attach()
{
    // Makes a repeated attach harmless.
    if (!m_listener->isRegistered())
        Director::getInstance().getEventDispatcher().addListenerWithSceneGraphPriority(m_listener, &m_widget);
}

void WidgetTouches::detach()
{
    Director::getInstance().getEventDispatcher().removeEventListener(m_listener);
}

void WidgetTouches::setSwallowTouches(bool swallow)
{
    m_listener->setSwallowTouches(swallow);
}

} // namespace engine

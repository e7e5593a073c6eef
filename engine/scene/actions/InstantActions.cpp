/*
 * Makes the two instant actions as autoreleased objects; their work happens in update, whatever
 * progress is passed, and an empty function or a missing target does nothing.
 */
#include "engine/scene/actions/InstantActions.h"

#include "engine/scene/Node.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> function)
{
    return static_cast<CallFunc*>((new CallFunc(std::move(function)))->autorelease());
}

void CallFunc::update(float)
{
    if (m_function)
        m_function();
}

RemoveSelf* RemoveSelf::create()
{
    return static_cast<RemoveSelf*>((new RemoveSelf())->autorelease());
}

void RemoveSelf::update(float)
{
    if (m_target)
        m_target->removeFromParentAndCleanup(true);
}

} // namespace engine

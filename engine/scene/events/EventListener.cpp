/*
 * Creates touch and keyboard listeners as autoreleased objects, which live on if the dispatcher or
 * another owner retains them.
 */
#include "engine/scene/events/EventListener.h"

namespace engine {

TouchListener* TouchListener::create()
{
    return static_cast<TouchListener*>((new TouchListener())->autorelease());
}

KeyboardListener* KeyboardListener::create()
{
    return static_cast<KeyboardListener*>((new KeyboardListener())->autorelease());
}

} // namespace engine

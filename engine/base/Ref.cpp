/*
 * Counts the references to an object and deletes it when the last one is released.
 */
#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"

#include <cassert>

namespace engine {

Ref::~Ref() = default;

void Ref::retain()
{
    assert(m_referenceCount > 0 && "retain on a freed object");
    ++m_referenceCount;
}

void Ref::release()
{
    assert(m_referenceCount > 0 && "release on a freed object");
    if (--m_referenceCount == 0)
        delete this;
}

Ref* Ref::autorelease()
{
    // No retain here: the pool's later release() uses up the caller's reference.
    AutoreleasePool::current().add(this);
    return this;
}

} // namespace engine

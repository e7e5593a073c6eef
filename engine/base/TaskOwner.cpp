#include "engine/base/TaskOwner.h"

#include "engine/base/TaskQueue.h"

namespace engine {

void TaskOwner::Handle::post(std::function<void()> task) const
{
    // The owner dies on the engine thread, which is also where this runs, so
    // it cannot go between the check and the task.
    runOnEngineThread([token = m_token, task = std::move(task)] {
        if (!token.expired())
            task();
    });
}

} // namespace engine

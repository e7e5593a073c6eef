#include "engine/base/TaskQueue.h"

namespace engine {

void TaskQueue::post(std::function<void()> task)
{
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        // One wake-up per frame is enough: the frame drains the whole queue.
        if (m_tasks.size() == 1 && m_wakeUp)
            m_wakeUp();
    }
    m_posted.notify_all();
}

void TaskQueue::setWakeUp(std::function<void()> wakeUp)
{
    std::lock_guard lock(m_mutex);
    m_wakeUp = std::move(wakeUp);
}

bool TaskQueue::waitForTask(std::chrono::microseconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_posted.wait_for(lock, limit, [this] { return !m_tasks.empty(); });
}

size_t TaskQueue::runPending()
{
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(m_mutex);
        tasks.swap(m_tasks);
    }
    for (auto& task : tasks) {
        if (task)
            task();
    }
    return tasks.size();
}

size_t TaskQueue::pendingCount() const
{
    std::lock_guard lock(m_mutex);
    return m_tasks.size();
}

void TaskQueue::clear()
{
    std::vector<std::function<void()>> dropped;
    std::lock_guard lock(m_mutex);
    dropped.swap(m_tasks);
}

TaskQueue& engineThreadQueue()
{
    static TaskQueue queue;
    return queue;
}

} // namespace engine

/*
 * Runs queued tasks in order on one thread that the first run() starts. The mutex guards the
 * queue, the flags and the thread handle; m_wake signals work or stopping, m_idle signals a
 * finished task or a stop.
 */
#include "engine/base/BackgroundWorker.h"

#include <system_error>

namespace engine {

BackgroundWorker& BackgroundWorker::getInstance()
{
    static BackgroundWorker worker;
    return worker;
}

BackgroundWorker::~BackgroundWorker()
{
    stop();
}

bool BackgroundWorker::run(std::function<void()> task)
{
    std::lock_guard lock(m_mutex);
    if (!m_thread.joinable()) {
        m_stopping = false;
        try {
            m_thread = std::thread([this] { serve(); });
        } catch (const std::system_error&) {
            return false;
        }
    }
    m_tasks.push_back(std::move(task));
    m_wake.notify_one();
    return true;
}

void BackgroundWorker::stop()
{
    std::thread thread;
    // Declared outside the locked block, so the dropped tasks and their captures are destroyed
    // with the mutex free.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        dropped.swap(m_tasks);
        // Moved out to be joined after unlocking: serve() needs the mutex to finish, so joining
        // under it would deadlock.
        thread = std::move(m_thread);
    }
    m_wake.notify_one();
    if (thread.joinable())
        thread.join();
    m_idle.notify_all();
}

bool BackgroundWorker::busy()
{
    std::lock_guard lock(m_mutex);
    return m_running || !m_tasks.empty();
}

void BackgroundWorker::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return (!m_running && m_tasks.empty()) || m_stopping; });
}

void BackgroundWorker::serve()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
        if (m_stopping)
            return;
        auto task = std::move(m_tasks.front());
        m_tasks.pop_front();
        m_running = true;
        lock.unlock();
        task();
        // Destroys the captures before locking again, since a destructor among them may call
        // run().
        task = nullptr;
        lock.lock();
        m_running = false;
        m_idle.notify_all();
    }
}

} // namespace engine

#include "engine/image/PictureWorker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace engine {

namespace {

std::mutex g_instanceMutex;
PictureWorker* g_instance = nullptr;

} // namespace

struct PictureWorker::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> jobs; // guarded by mutex
    bool busy = false;                      // a job is running; guarded by mutex
    bool stopping = false;                  // guarded by mutex
    std::thread thread;
};

PictureWorker& PictureWorker::getInstance()
{
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance)
        g_instance = new PictureWorker();
    return *g_instance;
}

void PictureWorker::destroyInstance()
{
    PictureWorker* instance = nullptr;
    {
        std::lock_guard lock(g_instanceMutex);
        instance = g_instance;
        g_instance = nullptr;
    }
    delete instance;
}

PictureWorker::PictureWorker()
    : m_state(new State())
{
    m_state->thread = std::thread([this] { run(); });
}

PictureWorker::~PictureWorker()
{
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        dropped.swap(m_state->jobs);
    }
    m_state->changed.notify_all();
    m_state->thread.join();
    dropped.clear();
    delete m_state;
}

bool PictureWorker::busy()
{
    std::lock_guard instanceLock(g_instanceMutex);
    if (!g_instance)
        return false;
    std::lock_guard lock(g_instance->m_state->mutex);
    return !g_instance->m_state->jobs.empty() || g_instance->m_state->busy;
}

void PictureWorker::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->jobs.push_back(std::move(job));
    }
    m_state->changed.notify_all();
}

void PictureWorker::waitUntilIdle()
{
    std::unique_lock lock(m_state->mutex);
    m_state->changed.wait(lock, [this] { return (m_state->jobs.empty() && !m_state->busy) || m_state->stopping; });
}

void PictureWorker::run()
{
    std::unique_lock lock(m_state->mutex);
    for (;;) {
        m_state->changed.wait(lock, [this] { return !m_state->jobs.empty() || m_state->stopping; });
        if (m_state->stopping)
            return;
        std::function<void()> job = std::move(m_state->jobs.front());
        m_state->jobs.pop_front();
        m_state->busy = true;
        lock.unlock();
        job();
        job = nullptr; // what it captured goes here, off the engine thread
        lock.lock();
        m_state->busy = false;
        m_state->changed.notify_all();
    }
}

} // namespace engine

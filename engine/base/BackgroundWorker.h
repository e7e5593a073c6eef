#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

// One thread for the game's slow work off the engine thread (preloading
// sounds). Tasks run one after another in the order given; a task hands its
// result back through `runOnEngineThread` or a `TaskOwner::Handle`.
//
// The process-wide worker starts with its first task; `stop` (the engine
// context's teardown) waits for the task that is running, drops the ones
// still waiting and joins the thread, so no task outlives the engine.
class BackgroundWorker {
public:
    static BackgroundWorker& getInstance();

    BackgroundWorker() = default;
    ~BackgroundWorker();
    BackgroundWorker(const BackgroundWorker&) = delete;
    BackgroundWorker& operator=(const BackgroundWorker&) = delete;

    // Any thread. False when the thread cannot be started (the task is dropped).
    bool run(std::function<void()> task);
    // Engine thread. The worker starts again with the next `run`.
    void stop();

private:
    void serve();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace engine

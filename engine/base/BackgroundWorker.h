#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

// One thread for slow work off the engine thread. Tasks run one after
// another in the order given, so two tasks never race for the same file; a
// task hands its result back through `runOnEngineThread` or a
// `TaskOwner::Handle`, and touches no node, texture or Ref itself. What a
// task captured is destroyed on the worker too, not on the engine thread.
//
// The engine has two: this process-wide one for the game's own slow work
// (preloading sounds) and the picture worker (`pictureWorker()` in
// engine/image), so a sound preload never holds up a picture. A worker
// starts with its first task; `stop` (the engine context's teardown) waits
// for the task that is running, drops the ones still waiting and joins the
// thread, so no task outlives the engine.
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

    // A task is waiting or running. Any thread.
    bool busy();
    // Blocks until every task given so far has run. For tests and tools
    // only: the engine thread never waits on a worker.
    void waitUntilIdle();

private:
    void serve();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_tasks;
    bool m_running = false; // a task is being run
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace engine

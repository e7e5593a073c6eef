#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// A thread-safe queue of functions that the engine thread runs at the start of
// its next frame. Workers (HTTP, Socket.IO, the sound preloader) hand their
// results back through it so that only the engine thread touches nodes.
class TaskQueue {
public:
    void post(std::function<void()> task);
    // Runs the tasks queued before the call, in order. Tasks that those tasks
    // post wait for the next call, so one frame never spins forever.
    size_t runPending();
    size_t pendingCount() const;
    // Blocks until a task is queued or `limit` has passed; true when tasks
    // wait. A runner that pauses between frames pauses here, so that a reply
    // arriving during the pause is handled at once, not after the full pause.
    bool waitForTask(std::chrono::microseconds limit) const;
    void clear();

    // Called by `post` when a task arrives in an empty queue, on the posting
    // thread and under the queue's lock, so a platform that sleeps while the
    // game is still wakes for it. It must be quick and safe from any thread;
    // null for none.
    void setWakeUp(std::function<void()> wakeUp);

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_posted;
    std::vector<std::function<void()>> m_tasks;
    std::function<void()> m_wakeUp;
};

// The process-wide queue the director drains every frame.
TaskQueue& engineThreadQueue();

inline void runOnEngineThread(std::function<void()> task)
{
    engineThreadQueue().post(std::move(task));
}

} // namespace engine

#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

// A thread-safe queue of functions that the engine thread runs at the start of
// its next frame. Workers (HTTP, Socket.IO, the sound preloader) hand their
// results back through it so that only the engine thread touches nodes.
class TaskQueue {
public:
    // Something besides a posted task that a thread waiting in `waitForTask`
    // watches at the same time, so that one wake-up serves both: the HTTP
    // transport's sockets while exchanges are in flight, whose replies the
    // waiting thread then reads itself instead of waiting for a worker to
    // read them and post.
    class WaitSource {
    public:
        virtual ~WaitSource() = default;
        // Before the wait: a descriptor that turns readable when there is work
        // for `endWait`, or -1 when there is nothing to watch now.
        virtual int beginWait() = 0;
        // After a wait that `beginWait` gave a descriptor for; `ready` when it
        // turned readable. Runs on the waiting thread and may post tasks.
        virtual void endWait(bool ready) = 0;
    };

    TaskQueue();
    ~TaskQueue();
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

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

    // A source is watched by waits that begin after it was added. Removing
    // one ends a wait that watches it; once `removeWaitSource` returns, no
    // wait begins with it, though one that has begun may still call its
    // `endWait` (the source tells itself when it is gone).
    void addWaitSource(std::shared_ptr<WaitSource> source);
    void removeWaitSource(const WaitSource* source);

private:
    void signal() const;
    void drainSignal() const;

    mutable std::mutex m_mutex;
    std::vector<std::function<void()>> m_tasks;
    std::function<void()> m_wakeUp;
    std::vector<std::shared_ptr<WaitSource>> m_sources;
    mutable int m_sleepers = 0; // threads inside waitForTask's sleep
    int m_signal = -1;          // an eventfd; readable while a sleeper must wake
};

// The process-wide queue the director drains every frame.
TaskQueue& engineThreadQueue();

inline void runOnEngineThread(std::function<void()> task)
{
    engineThreadQueue().post(std::move(task));
}

} // namespace engine

/*
 * Collects functions from other threads and runs them in batches on the thread that calls
 * `runPending`. One mutex guards the task list, the sources, the wake-up callback and the count of
 * sleepers. A thread with nothing to run can sleep in `waitForTask`, which polls the eventfd
 * together with the descriptors the sources give. `post` and `removeWaitSource` write to that
 * eventfd only when the count says someone sleeps. A sleeper that wakes goes back to look at the
 * task list.
 */
#include "engine/base/TaskQueue.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace engine {

namespace {

// Splits the time because ppoll refuses a nanosecond part of a full second or more: 1.5 s becomes
// 1 and 500000000. The caller passes only positive times.
timespec toTimespec(std::chrono::nanoseconds left)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    timespec interval{};
    interval.tv_sec = static_cast<time_t>(seconds.count());
    interval.tv_nsec = static_cast<long>((left - seconds).count());
    return interval;
}

} // namespace

// Non-blocking, so draining returns at once even when another sleeper has already emptied the
// counter.
TaskQueue::TaskQueue()
    : m_signal(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

TaskQueue::~TaskQueue()
{
    if (m_signal >= 0)
        close(m_signal);
}

void TaskQueue::signal() const
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_signal, &one, sizeof one);
}

void TaskQueue::drainSignal() const
{
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t drained = read(m_signal, &count, sizeof count);
}

void TaskQueue::post(std::function<void()> task)
{
    bool wakeSleeper = false;
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        // One wake-up per frame is enough: the frame drains the whole queue.
        if (m_tasks.size() == 1) {
            // Runs with the mutex held, so a callback that posts to this queue would lock it
            // twice.
            if (m_wakeUp)
                m_wakeUp();
            // Read under the lock that `waitForTask` holds while it finds the list empty and
            // counts itself, so either it sees this task or we see it. A signal sent before it
            // reaches ppoll stays readable.
            wakeSleeper = m_sleepers > 0;
        }
    }
    if (wakeSleeper)
        signal();
}

void TaskQueue::setWakeUp(std::function<void()> wakeUp)
{
    std::lock_guard lock(m_mutex);
    m_wakeUp = std::move(wakeUp);
}

void TaskQueue::addWaitSource(std::shared_ptr<WaitSource> source)
{
    std::lock_guard lock(m_mutex);
    m_sources.push_back(std::move(source));
}

void TaskQueue::removeWaitSource(const WaitSource* source)
{
    bool wakeSleeper = false;
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_sources, [source](const auto& kept) { return kept.get() == source; });
        wakeSleeper = m_sleepers > 0;
    }
    // A wait watching it stops watching; the next one begins without it.
    if (wakeSleeper)
        signal();
}

bool TaskQueue::waitForTask(std::chrono::microseconds limit) const
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    // These shared copies keep a source alive until its `endWait`, even if it is removed during
    // the sleep.
    std::vector<std::shared_ptr<WaitSource>> sources;
    std::vector<pollfd> watched;
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (!m_tasks.empty())
                return true;
            sources = m_sources;
            ++m_sleepers;
        }
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) {
            std::lock_guard lock(m_mutex);
            --m_sleepers;
            return !m_tasks.empty();
        }

        // Sources are asked outside the lock: theirs is taken by threads that post.
        watched.assign(1, pollfd{m_signal, POLLIN, 0});
        // Sources that gave -1 enter neither list, so `begun[i]` matches `watched[i + 1]`, slot 0
        // being our own eventfd.
        std::vector<WaitSource*> begun;
        for (const auto& source : sources) {
            const int descriptor = source->beginWait();
            if (descriptor < 0)
                continue;
            watched.push_back(pollfd{descriptor, POLLIN, 0});
            begun.push_back(source.get());
        }
        const timespec timeout = toTimespec(left);
        // An interrupted call gives -1: no source counts as ready, and the loop sleeps again for
        // the time that is left.
        const int ready = ppoll(watched.data(), watched.size(), &timeout, nullptr);
        if (ready > 0 && (watched[0].revents & POLLIN))
            drainSignal();
        {
            std::lock_guard lock(m_mutex);
            --m_sleepers;
        }
        for (size_t i = 0; i < begun.size(); ++i)
            begun[i]->endWait(ready > 0 && (watched[i + 1].revents & (POLLIN | POLLERR | POLLHUP)) != 0);
        // Dropped outside the lock, since this may be the last reference to a removed source.
        sources.clear();
    }
}

size_t TaskQueue::runPending()
{
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(m_mutex);
        // Running from a private list leaves the mutex free, so tasks can post.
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
    // Declared before the lock, so the functions are destroyed after it is released and their
    // captures may use the queue.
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

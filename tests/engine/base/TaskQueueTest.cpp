/*
 * Tests the queue that carries work from other threads to the one that runs it. Tasks are posted
 * from anywhere and run in batches by runPending, while waitForTask blocks until a task is there
 * or a time limit passes, without running it. A wait can also watch descriptors supplied by wait
 * sources; a pipe stands in for such a source, and its work ends the wait by posting a task. The
 * timed tests pair a long limit with a much shorter bound, so a missed wake-up shows as a failure.
 */
#include "engine/base/TaskQueue.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

TEST(TaskQueueTest, RunsTasksInOrderAndDefersTasksPostedWhileRunning)
{
    engine::TaskQueue queue;
    std::vector<int> order;
    queue.post([&] { order.push_back(1); });
    queue.post([&] {
        order.push_back(2);
        queue.post([&] { order.push_back(3); });
    });
    // Two, not three: the task posted by the second one waits for the next call, so a task that
    // reposts itself cannot keep one call running forever.
    EXPECT_EQ(queue.runPending(), 2u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(TaskQueueTest, TasksFromManyThreadsAllArrive)
{
    engine::TaskQueue queue;
    int sum = 0; // only touched by the thread that runs the queue
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&queue, &sum] {
            for (int i = 0; i < 1000; ++i)
                queue.post([&sum] { ++sum; });
        });
    }
    size_t ran = 0;
    // Runs while the workers are still posting, so posts and batches overlap.
    while (ran < 4000)
        ran += queue.runPending();
    for (auto& w : workers)
        w.join();
    // All posts are done after the joins; a task delivered twice would push the total past 4000.
    ran += queue.runPending();
    EXPECT_EQ(ran, 4000u);
    EXPECT_EQ(sum, 4000);
}

} // namespace

TEST(TaskQueueTest, WakesTheSleeperOnceForTasksArrivingInAnEmptyQueue)
{
    engine::TaskQueue queue;
    int wakes = 0;
    queue.setWakeUp([&] { ++wakes; });
    queue.post([] {});
    queue.post([] {});
    EXPECT_EQ(wakes, 1) << "the first task's wake-up covers the second";
    queue.runPending();
    queue.post([] {});
    EXPECT_EQ(wakes, 2) << "a drained queue wakes again";
    queue.setWakeUp(nullptr);
    // Empties the queue first, so the next post would have raised the count to 3 had the callback
    // still been set.
    queue.runPending();
    queue.post([] {});
    EXPECT_EQ(wakes, 2);
}

TEST(TaskQueueTest, WaitingEndsWhenATaskArrivesOrTheLimitPasses)
{
    engine::TaskQueue queue;
    EXPECT_FALSE(queue.waitForTask(std::chrono::milliseconds(5))) << "nothing came";

    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.post([] {});
    });
    // A limit far past the post: only the arrival can end the wait in time.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(queue.waitForTask(std::chrono::seconds(60)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    worker.join();
    // The worker's task is still queued, since the wait before did not run it.
    EXPECT_TRUE(queue.waitForTask(std::chrono::milliseconds(0))) << "a task waits: no blocking";
    EXPECT_EQ(queue.runPending(), 1u);
}

namespace {

// A descriptor the test makes readable by hand; what the queue does with it
// is written down.
class PipeSource : public engine::TaskQueue::WaitSource {
public:
    explicit PipeSource(engine::TaskQueue& queue)
        : m_queue(queue)
    {
        EXPECT_EQ(::pipe(m_pipe), 0);
    }
    ~PipeSource() override
    {
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }

    void makeReady()
    {
        const char byte = 1;
        EXPECT_EQ(::write(m_pipe[1], &byte, 1), 1);
    }

    int beginWait() override
    {
        // Atomic because a test polls it from another thread to learn that a wait has started.
        ++begun;
        return m_pipe[0];
    }
    // What a transport does: reads what is ready on the waiting thread and
    // posts the result.
    void endWait(bool ready) override
    {
        // A wait can end for other reasons than this descriptor; reading the empty pipe would then
        // block.
        if (!ready)
            return;
        char byte = 0;
        // Taking the byte out makes the descriptor unready again, so one makeReady leads to one
        // post.
        EXPECT_EQ(::read(m_pipe[0], &byte, 1), 1);
        readOn = std::this_thread::get_id();
        m_queue.post([] {});
    }

    std::atomic<int> begun{0};
    // Keeps the default id, which belongs to no thread, until a read has happened.
    std::thread::id readOn;

private:
    engine::TaskQueue& m_queue;
    int m_pipe[2] = {-1, -1};
};

} // namespace

TEST(TaskQueueTest, AWaitWatchesItsSourcesAndTheirWorkRunsOnTheWaitingThread)
{
    engine::TaskQueue queue;
    auto source = std::make_shared<PipeSource>(queue);
    queue.addWaitSource(source);

    std::thread ready([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        source->makeReady();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(queue.waitForTask(std::chrono::seconds(60))) << "the source's post ends the wait";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    ready.join();
    EXPECT_EQ(source->readOn, std::this_thread::get_id());
    EXPECT_EQ(queue.runPending(), 1u);

    // Removed, it is not watched: a ready descriptor no longer ends a wait.
    queue.removeWaitSource(source.get());
    source->makeReady();
    // The count before the wait: if it stays the same, beginWait was not called for the removed
    // source.
    const int begun = source->begun;
    EXPECT_FALSE(queue.waitForTask(std::chrono::milliseconds(20)));
    EXPECT_EQ(source->begun, begun);
}

TEST(TaskQueueTest, RemovingASourceEndsTheWaitWatchingIt)
{
    engine::TaskQueue queue;
    auto source = std::make_shared<PipeSource>(queue);
    queue.addWaitSource(source);
    std::atomic<bool> ended{false};
    std::thread waiter([&] {
        EXPECT_TRUE(queue.waitForTask(std::chrono::seconds(60)));
        ended = true;
    });
    // Removal must hit a wait already under way, so hold back until the waiter has asked for the
    // descriptor.
    while (source->begun == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    queue.removeWaitSource(source.get());
    // A wait still watching it would read this and post; one that moved on
    // without it leaves it be.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    source->makeReady();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Removing the source stops the watching, but waitForTask itself goes on with its remaining
    // time.
    EXPECT_FALSE(ended);
    // Only a real task lets the waiter return true.
    queue.post([] {});
    waiter.join();
    // Read after the join, so the waiter can no longer be writing it; the default id shows the
    // byte was never taken.
    EXPECT_EQ(source->readOn, std::thread::id());
}

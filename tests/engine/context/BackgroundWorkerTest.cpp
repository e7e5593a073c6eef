// The background worker runs tasks in order off the engine thread, and its
// stop waits for the running task and drops the waiting ones.
#include "engine/base/BackgroundWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using engine::BackgroundWorker;

namespace {

TEST(BackgroundWorkerTest, RunsTasksInOrderOffTheCallingThread)
{
    BackgroundWorker worker;
    std::mutex mutex;
    std::vector<int> order;
    std::promise<std::thread::id> lastThread;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(worker.run([&, i] {
            std::lock_guard lock(mutex);
            order.push_back(i);
            if (i == 4)
                lastThread.set_value(std::this_thread::get_id());
        }));
    }
    // Blocks until the task for i == 4 has run. By then the four tasks queued ahead of it are done
    // as well, so the stop below finds nothing waiting that it could drop.
    EXPECT_NE(lastThread.get_future().get(), std::this_thread::get_id());
    worker.stop();
    EXPECT_EQ(order, std::vector<int>({0, 1, 2, 3, 4}));
}

TEST(BackgroundWorkerTest, StopWaitsForTheRunningTaskAndDropsTheWaitingOnes)
{
    BackgroundWorker worker;
    std::promise<void> started;
    std::atomic<bool> finished{false};
    std::atomic<int> laterRan{0};
    worker.run([&] {
        started.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
    });
    for (int i = 0; i < 3; ++i)
        worker.run([&laterRan] { ++laterRan; });
    // The stop may come only once the first task has begun; earlier, that task could itself be
    // dropped as a waiting one and finished would stay false. Its 50 ms sleep then keeps the three
    // counting tasks queued behind it.
    started.get_future().wait();
    worker.stop();
    EXPECT_TRUE(finished);
    EXPECT_EQ(laterRan, 0);
}

TEST(BackgroundWorkerTest, RunsAgainAfterAStop)
{
    BackgroundWorker worker;
    worker.stop(); // a stop before any task is harmless
    std::promise<void> ran;
    ASSERT_TRUE(worker.run([&ran] { ran.set_value(); }));
    // The time limit turns a worker that does not start again into a failed expectation instead of
    // a hang.
    EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

} // namespace

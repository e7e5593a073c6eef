#include "engine/base/TaskQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
    while (ran < 4000)
        ran += queue.runPending();
    for (auto& w : workers)
        w.join();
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
    EXPECT_TRUE(queue.waitForTask(std::chrono::milliseconds(0))) << "a task waits: no blocking";
    EXPECT_EQ(queue.runPending(), 1u);
}

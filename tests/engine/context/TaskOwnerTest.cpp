// Tasks handed to the engine thread on an owner's behalf run while the owner
// lives and are dropped, unrun, once it is gone.
#include "engine/base/TaskOwner.h"
#include "engine/base/TaskQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using engine::TaskOwner;

namespace {

class TaskOwnerTest : public ::testing::Test {
protected:
    void SetUp() override { engine::engineThreadQueue().clear(); }
    void TearDown() override { engine::engineThreadQueue().clear(); }
};

TEST_F(TaskOwnerTest, TaskRunsOnlyWhileItsOwnerLives)
{
    int ran = 0;
    auto kept = std::make_unique<TaskOwner>();
    auto gone = std::make_unique<TaskOwner>();
    kept->post([&ran] { ran += 1; });
    gone->post([&ran] { ran += 10; });
    gone.reset();
    engine::engineThreadQueue().runPending();
    EXPECT_EQ(ran, 1);
}

TEST_F(TaskOwnerTest, HandleOutlivingItsOwnerPostsNothingThatRuns)
{
    int ran = 0;
    TaskOwner::Handle handle;
    {
        TaskOwner owner;
        handle = owner.handle();
        EXPECT_FALSE(handle.ownerGone());
    }
    EXPECT_TRUE(handle.ownerGone());
    handle.post([&ran] { ++ran; });
    engine::engineThreadQueue().runPending();
    EXPECT_EQ(ran, 0);
}

TEST_F(TaskOwnerTest, DropPendingDropsOnlyTasksPostedBefore)
{
    std::vector<int> ran;
    TaskOwner owner;
    owner.post([&ran] { ran.push_back(1); });
    owner.dropPending();
    owner.post([&ran] { ran.push_back(2); });
    engine::engineThreadQueue().runPending();
    EXPECT_EQ(ran, std::vector<int>({2}));
}

// A task that deletes its owner ends the owner's later tasks, also those
// queued in the same frame.
TEST_F(TaskOwnerTest, TaskDestroyingItsOwnerDropsTheOwnersLaterTasks)
{
    std::vector<int> ran;
    auto owner = std::make_unique<TaskOwner>();
    owner->post([&] {
        ran.push_back(1);
        owner.reset();
    });
    owner->post([&ran] { ran.push_back(2); });
    engine::engineThreadQueue().runPending();
    EXPECT_EQ(ran, std::vector<int>({1}));
}

// Workers post through handles while the engine thread runs and then
// destroys the owner; what was posted before the end runs, nothing after.
TEST_F(TaskOwnerTest, WorkersPostThroughHandlesWhileTheOwnerGoes)
{
    auto owner = std::make_unique<TaskOwner>();
    int ran = 0;
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([handle = owner->handle(), &ran] {
            for (int n = 0; n < 500; ++n)
                handle.post([&ran] { ++ran; });
        });
    }
    engine::engineThreadQueue().runPending();
    owner.reset();
    for (auto& worker : workers)
        worker.join();
    const int ranBeforeTheEnd = ran;
    engine::engineThreadQueue().runPending();
    EXPECT_EQ(ran, ranBeforeTheEnd);
    EXPECT_LE(ran, 2000);
}

} // namespace

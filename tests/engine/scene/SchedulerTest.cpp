/*
 * Checks when timers, per-frame updates and posted tasks run, by stepping the director a known
 * number of frames and counting callbacks. Callbacks capture locals by reference, so a timer must
 * not run after the variables it writes to are gone; tests that loop over cases remove the node at
 * the end of each pass. Expected counts follow from a frame of 1/60 s.
 */
#include "SceneFixture.h"

#include "engine/base/TaskQueue.h"
#include "engine/scene/Node.h"

#include <limits>
#include <thread>
#include <vector>

using namespace engine;

namespace {

using SchedulerTest = SceneFixture;

struct ShortInterval {
    float interval;
    int frames;
    int expectedFirings;
};

TEST_F(SchedulerTest, TimerShorterThanAFrameCatchesUpOncePerElapsedInterval)
{
    // At 0.005 s a single 16.7 ms frame holds three whole intervals and carries 1.7 ms. Sixty
    // frames add up to 1 s, so 0.01 s must give exactly 100 firings even though float sums drift
    // slightly.
    const ShortInterval cases[] = {
        // A table laid out by hand, its comments beside their rows.
        // clang-format off
        {0.01f, 1, 1},  // 16.7 ms: one whole interval, 6.7 ms carried
        {0.01f, 2, 3},  // 33.3 ms: the carried time makes a third
        {0.01f, 60, 100},
        {0.005f, 1, 3},
        {0.1f, 6, 1},   // longer than a frame: fires in the frame it falls due
        {0.1f, 5, 0},
        // clang-format on
    };
    for (const ShortInterval& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << " s over " << c.frames << " frames");
        Node* node = Node::create();
        scene->addChild(node);
        int firings = 0;
        float reported = 0;
        node->schedule(
            [&](float dt) {
            ++firings;
            reported += dt;
            },
            c.interval, "tick");
        frames(c.frames);
        EXPECT_EQ(firings, c.expectedFirings);
        // The callback is handed the interval and not the frame's delta: three firings of 0.01 s
        // report 0.03 s, although two frames took 0.033 s.
        EXPECT_NEAR(reported, c.expectedFirings * c.interval, 1e-4) << "each call gets the interval";
        node->removeFromParent();
    }
}

TEST_F(SchedulerTest, IntervalBelowTheRoundingToleranceStillEndsTheFrame)
{
    // The forgiven rounding must not make a tiny interval fall due forever.
    Node* node = Node::create();
    scene->addChild(node);
    int firings = 0;
    node->schedule([&](float) { ++firings; }, 1e-5f, "tiny");
    frames(1);
    // One frame of 0.016667 s holds about 1667 intervals of 0.00001 s. A margin of 2 absorbs float
    // error while still showing that the catch-up loop ends.
    EXPECT_NEAR(firings, kFrame / 1e-5f, 2);
}

TEST_F(SchedulerTest, ZeroIntervalFiresOncePerFrameWithTheFramesDelta)
{
    Node* node = Node::create();
    scene->addChild(node);
    std::vector<float> deltas;
    node->schedule([&](float dt) { deltas.push_back(dt); }, 0, "frame");
    // The long frame must produce a single call carrying the full 0.5 s, since an interval of 0
    // has nothing to catch up on.
    director().mainLoop(0.5f);
    director().mainLoop(kFrame);
    ASSERT_EQ(deltas.size(), 2u);
    EXPECT_FLOAT_EQ(deltas[0], 0.5f);
    EXPECT_FLOAT_EQ(deltas[1], kFrame);
}

TEST_F(SchedulerTest, DelayRepeatAndOneShot)
{
    Node* node = Node::create();
    scene->addChild(node);
    std::vector<int> repeatFrames, onceFrames;
    int frame = 0;
    // The arguments are interval, repeat count and delay. The first firing comes at 1.0 s, frame
    // 60, and two repeats follow 30 frames apart, so a count of 2 means three calls.
    node->schedule([&](float) { repeatFrames.push_back(frame); }, 0.5f, 2, 1.0f, "repeat");
    // 0.25 s is 15 frames.
    node->scheduleOnce([&](float) { onceFrames.push_back(frame); }, 0.25f, "once");
    // The callbacks read this counter, so it has to be advanced by the loop itself. Running on to
    // frame 180 leaves 60 frames in which an unwanted extra firing would show.
    for (frame = 1; frame <= 180; ++frame)
        director().mainLoop(kFrame);
    EXPECT_EQ(repeatFrames, (std::vector<int>{60, 90, 120})) << "after the delay, then twice more";
    EXPECT_EQ(onceFrames, (std::vector<int>{15}));
    EXPECT_FALSE(node->isScheduled("repeat"));
    EXPECT_FALSE(node->isScheduled("once"));
}

TEST_F(SchedulerTest, PausedTimersKeepTheirTimeAndResume)
{
    Node* node = Node::create();
    scene->addChild(node);
    int firings = 0;
    node->schedule([&](float) { ++firings; }, 0.5f, "tick");
    frames(20);
    node->pause();
    // These 100 frames are longer than three intervals, so the timer would have fired if pausing
    // failed to stop its time.
    frames(100);
    EXPECT_EQ(firings, 0);
    node->resume();
    // 20 frames before the pause plus 9 after make 29; the 30th completes 0.5 s. Had the pause
    // thrown the first 20 away, the firing would come later.
    frames(9);
    EXPECT_EQ(firings, 0);
    frames(1);
    EXPECT_EQ(firings, 1);
}

TEST_F(SchedulerTest, CallbackMayUnscheduleItselfOrRemoveItsNode)
{
    Node* keeper = Node::create();
    scene->addChild(keeper);
    int selfStopping = 0;
    keeper->schedule(
        [&](float) {
        ++selfStopping;
        keeper->unschedule("stop");
        },
        0.001f, "stop"); // would fire 16 times this frame

    Node* doomed = Node::create();
    scene->addChild(doomed);
    frames(1); // the pool lets go: removal frees it
    int removals = 0;
    // Many intervals are due in the same frame, so after the first call the scheduler must notice
    // that the node and this timer are gone before it catches up further.
    doomed->schedule(
        [&](float) {
        ++removals;
        doomed->removeFromParent();
        },
        0.001f, "remove");
    int updates = 0;
    doomed->scheduleUpdate(); // Node::update does nothing; the entry must go with the node
    keeper->schedule([&](float) { ++updates; }, 0, "count");

    // The stop timer already fired and ended in the earlier frame, so its count stays at 1, while
    // the counting timer was added afterwards and sees these three frames.
    frames(3);
    EXPECT_EQ(selfStopping, 1);
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(SchedulerTest, TimerScheduledDuringAFrameFirstRunsInTheNext)
{
    // `later` is scheduled after `early`, so its timers run after early's in
    // a frame; what early's callback starts on it must still wait a frame.
    Node* early = Node::create();
    Node* later = Node::create();
    scene->addChild(early);
    scene->addChild(later);
    std::vector<int> started; // frame numbers
    int frame = 0;
    early->scheduleOnce([&](float) { later->schedule([&](float) { started.push_back(frame); }, 0, "new"); }, 0,
                        "starter");
    // Too long to fire in two frames; its purpose is to give `later` its place behind `early` in
    // the scheduler.
    later->schedule([](float) {}, 10, "idle");
    for (frame = 1; frame <= 2; ++frame)
        frames(1);
    // The starter fires in frame 1, and the timer it creates has its first call in frame 2.
    EXPECT_EQ(started, (std::vector<int>{2}));
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenArrival)
{
    std::vector<std::string> order;
    Scheduler& scheduler = director().getScheduler();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    for (Node* node : {a, b, c})
        scene->addChild(node);
    // Lower numbers run first, so b at -1 leads; a and c share 5 and keep the order in which they
    // were scheduled.
    scheduler.scheduleUpdate([&](float) { order.push_back("a"); }, a, 5, false);
    scheduler.scheduleUpdate([&](float) { order.push_back("b"); }, b, -1, false);
    scheduler.scheduleUpdate([&](float) { order.push_back("c"); }, c, 5, false);
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(SchedulerTest, WorkerPostsRunAtTheStartOfTheNextFrame)
{
    Node* node = Node::create();
    scene->addChild(node);
    std::vector<std::string> order;
    node->schedule([&](float) { order.push_back("timer"); }, 0, "timer");
    std::thread worker([&] { director().getScheduler().runOnEngineThread([&] { order.push_back("posted"); }); });
    // After the join the post has been made for certain, so an empty list shows that it was queued
    // and not run on the worker.
    worker.join();
    EXPECT_TRUE(order.empty());
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "timer"}));
}

// A window that sleeps while the game is still wakes when the scheduler says.
TEST_F(SchedulerTest, SaysHowLongUntilSomethingIsDue)
{
    Scheduler& scheduler = director().getScheduler();
    // Infinity is the answer when nothing is waiting.
    const float none = std::numeric_limits<float>::infinity();
    EXPECT_EQ(scheduler.secondsUntilDue(), none);

    Node* node = Node::create();
    scene->addChild(node);
    node->schedule([](float) {}, 2.0f, Scheduler::kRepeatForever, 3.0f, "tick");
    EXPECT_FLOAT_EQ(scheduler.secondsUntilDue(), 3.0f) << "the delay first";
    // One second of the 3 s delay passes, leaving 2. The next 120 frames reach the first firing,
    // after which a full 2 s interval lies ahead.
    frames(60);
    EXPECT_NEAR(scheduler.secondsUntilDue(), 2.0f, 1e-3);
    frames(120);
    EXPECT_NEAR(scheduler.secondsUntilDue(), 2.0f, 1e-3) << "then the interval, from the firing";

    Node* sooner = Node::create();
    scene->addChild(sooner);
    sooner->scheduleOnce([](float) {}, 0.5f, "once");
    EXPECT_FLOAT_EQ(scheduler.secondsUntilDue(), 0.5f) << "the earliest of all";
    // The one-shot is due at frame 30, and one more frame leaves a margin. The older timer then
    // has 2 - 31/60, about 1.48 s, left.
    frames(31);
    EXPECT_NEAR(scheduler.secondsUntilDue(), 2.0f - 31 * kFrame, 1e-3) << "a one-shot timer goes once fired";

    scheduler.pauseTarget(node);
    EXPECT_EQ(scheduler.secondsUntilDue(), none) << "a paused target counts for nothing";
    scheduler.resumeTarget(node);

    for (const bool perFrame : {true, false}) {
        SCOPED_TRACE(perFrame ? "a per-frame update" : "a timer of interval 0");
        Node* busy = Node::create();
        scene->addChild(busy);
        if (perFrame)
            busy->scheduleUpdate();
        else
            busy->schedule([](float) {}, 0.0f, "every frame");
        // Work wanted in each frame means no waiting at all, and removing its node must lift that
        // at once.
        EXPECT_EQ(scheduler.secondsUntilDue(), 0.0f);
        busy->removeFromParent();
        EXPECT_GT(scheduler.secondsUntilDue(), 0.0f);
    }
}

} // namespace

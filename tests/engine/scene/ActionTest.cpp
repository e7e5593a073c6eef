/*
 * Runs actions on nodes of the fixture's scene, one frame of 1/60 s at a time, and compares
 * position, scale, rotation and opacity with values worked out from the elapsed time. An action
 * starts with runAction and moves on only when frames() or mainLoop() runs, so the checks count
 * frames exactly. The later tests cover lifetimes: nodes removed by their own actions, actions
 * started in mid-frame, and what counts as running on a shown node.
 */
#include "SceneFixture.h"

#include "engine/scene/Node.h"
#include "engine/scene/actions/CompositeActions.h"
#include "engine/scene/actions/EaseActions.h"
#include "engine/scene/actions/InstantActions.h"
#include "engine/scene/actions/IntervalActions.h"

#include <cmath>

using namespace engine;

namespace {

using ActionTest = SceneFixture;

// move by (60, 0) in 0.5 s, fade out in 0.25 s, wait 0.5 s, then a call-back:
// 1.25 s in all, 75 frames of 1/60 s.
struct Checkpoint {
    int frame; // frames run so far
    float x;
    int opacity;
    int calls;
};

TEST_F(ActionTest, SequenceLandsOnTheRightValuesAtTheRightFrames)
{
    Node* node = Node::create();
    scene->addChild(node);
    int calls = 0;
    node->runAction(Sequence::create({
        MoveBy::create(0.5f, Vec2(60, 0)),
        FadeOut::create(0.25f),
        DelayTime::create(0.5f),
        CallFunc::create([&] { ++calls; }),
    }));

    // Frame 1 moves 60 / 30 = 2 units. Frame 31 is the first of the fade's 15 frames, leaving 255
    // * 14 / 15 = 238. The wait covers frames 46 to 75, and the call comes in the frame that ends
    // it. The row for frame 90 shows that it is not repeated.
    const Checkpoint checkpoints[] = {
        {0, 0, 255, 0},   {1, 2, 255, 0}, {15, 30, 255, 0}, {29, 58, 255, 0}, {30, 60, 255, 0},
        {31, 60, 238, 0}, {45, 60, 0, 0}, {74, 60, 0, 0},   {75, 60, 0, 1},   {90, 60, 0, 1},
    };
    int ran = 0;
    for (const Checkpoint& checkpoint : checkpoints) {
        // The table holds running totals while frames() takes a number to add, so the rows must
        // stay in ascending order.
        frames(checkpoint.frame - ran);
        ran = checkpoint.frame;
        SCOPED_TRACE(checkpoint.frame);
        EXPECT_NEAR(node->getPositionX(), checkpoint.x, 1e-3);
        EXPECT_EQ(node->getOpacity(), checkpoint.opacity);
        EXPECT_EQ(calls, checkpoint.calls);
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SpawnRunsPartsTogetherAndEaseInStartsSlowly)
{
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(Spawn::create({MoveTo::create(1, Vec2(100, 0)), ScaleTo::create(0.5f, 2)}));
    Node* eased = Node::create();
    scene->addChild(eased);
    eased->runAction(EaseIn::create(MoveBy::create(1, Vec2(100, 0)), 2));

    frames(30);
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
    // The scale has finished its 0.5 s while the move beside it is only halfway; the spawn goes on
    // until its longest part ends.
    EXPECT_FLOAT_EQ(node->getScale(), 2);
    EXPECT_NEAR(eased->getPositionX(), 25, 1e-2); // (1/2)^2 of the way
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 100, 1e-3);
    EXPECT_NEAR(eased->getPositionX(), 100, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatForeverCarriesTimeOverEachRound)
{
    Node* spinner = Node::create();
    scene->addChild(spinner);
    spinner->runAction(RepeatForever::create(RotateBy::create(1, 260)));

    frames(90);
    // 1.5 s at 260 degrees a second; the angle keeps growing past 360 instead of wrapping.
    EXPECT_NEAR(spinner->getRotation(), 390, 1e-2);
    // A long frame spans several rounds without losing any of them.
    director().mainLoop(2.5f);
    // 1.5 s plus 2.5 s makes four full rounds.
    EXPECT_NEAR(spinner->getRotation(), 260 * 4, 1e-2);
    EXPECT_EQ(spinner->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, ScaleByMultipliesAndFadeToStopsAtItsValue)
{
    Node* node = Node::create();
    node->setScale(2);
    node->setOpacity(0);
    scene->addChild(node);
    node->runAction(ScaleBy::create(0.1f, 1.5f));
    node->runAction(FadeTo::create(0.1f, 190));
    // Six frames are exactly 0.1 s, so both actions end here: the scale at 2 * 1.5 = 3, the
    // opacity having risen from 0.
    frames(6);
    EXPECT_FLOAT_EQ(node->getScaleX(), 3);
    EXPECT_EQ(node->getOpacity(), 190);
}

TEST_F(ActionTest, RemoveSelfEndsTheNodeAndItsOtherActions)
{
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    node->runAction(Sequence::create({DelayTime::create(0.1f), RemoveSelf::create()}));
    // Five frames come to 0.083 s, short of the delay. The sixth ends the delay and removes the
    // node in the same frame.
    frames(5);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    frames(1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // The endless rotation would never finish by itself, so a count of zero means that the removal
    // dropped it too.
    EXPECT_EQ(director().getActionManager().targetCount(), 0u);
    frames(2); // nothing of the freed node is stepped (the sanitizer build checks)
}

TEST_F(ActionTest, CallbackThatRemovesItsOwnNodeLeavesNothingBehind)
{
    int afterwards = 0;
    for (bool stopOthers : {false, true}) {
        SCOPED_TRACE(stopOthers);
        Node* parent = Node::create();
        scene->addChild(parent);
        Node* node = Node::create();
        parent->addChild(node);
        frames(1); // only the tree holds them now
        node->runAction(Sequence::create({
            CallFunc::create([&, parent, stopOthers] {
                if (stopOthers)
                    parent->removeFromParent(); // frees the parent and the node
                else
                    node->removeFromParent();
            }),
            CallFunc::create([&] { ++afterwards; }),
        }));
        // A second action on the same node, still running when the call-back removes the node; it
        // has to go as well.
        node->runAction(MoveBy::create(1, Vec2(1, 1)));
        frames(3);
        // In the first round only the node has gone and the parent is still in the scene. In the
        // second the parent is already freed and its pointer must not be used.
        if (!stopOthers)
            parent->removeFromParent();
    }
    EXPECT_EQ(afterwards, 0) << "a removed node's sequence does not go on";
    EXPECT_EQ(director().getActionManager().targetCount(), 0u);
}

TEST_F(ActionTest, ActionStartedDuringAFrameFirstStepsInTheNext)
{
    // `later` got its first action after `early`, so it is stepped after
    // early in a frame; what early's call-back starts on it waits a frame.
    Node* early = Node::create();
    Node* later = Node::create();
    scene->addChild(early);
    scene->addChild(later);
    early->runAction(CallFunc::create([later] { later->runAction(MoveBy::create(1, Vec2(60, 0))); }));
    later->runAction(DelayTime::create(10));
    frames(1);
    EXPECT_FLOAT_EQ(later->getPositionX(), 0);
    frames(1);
    // One frame at 60 units a second.
    EXPECT_NEAR(later->getPositionX(), 1, 1e-3);
}

TEST_F(ActionTest, DurationThatIsNotANumberEndsAtOnce)
{
    Node* node = Node::create();
    scene->addChild(node);
    // Every ordered comparison with NaN is false, so a plain "elapsed >= duration" test would
    // never end this action.
    node->runAction(MoveTo::create(std::nanf(""), Vec2(30, 40)));
    frames(1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getPosition(), Vec2(30, 40));
}

TEST_F(ActionTest, IdleOnlyWhileNoActionRunsOnAShownNode)
{
    Node* node = Node::create();
    scene->addChild(node);
    EXPECT_FALSE(director().hasRunningActionOnShownNode());
    node->runAction(MoveBy::create(0.1f, Vec2(1, 0)));
    EXPECT_TRUE(director().hasRunningActionOnShownNode());
    // Hiding leaves the action in place, and no frame runs until the node is shown again, so the
    // move still needs its full six frames.
    node->setVisible(false);
    EXPECT_FALSE(director().hasRunningActionOnShownNode());
    node->setVisible(true);
    frames(6);
    EXPECT_FALSE(director().hasRunningActionOnShownNode());
}

} // namespace

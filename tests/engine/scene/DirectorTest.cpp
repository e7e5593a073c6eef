#include "SceneFixture.h"

#include "engine/base/TaskQueue.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/CompositeActions.h"
#include "engine/scene/actions/InstantActions.h"
#include "engine/scene/actions/IntervalActions.h"
#include "engine/scene/events/EventListener.h"

#include <functional>
#include <vector>

using namespace engine;

namespace {

using DirectorTest = SceneFixture;

struct Screen {
    const char* name;
    Size frame;
    float scale;
    Rect viewport;
};

TEST_F(DirectorTest, ShowAllFitsTheWholeDesignWithBars)
{
    const Screen screens[] = {
        {"same aspect", {1080, 1920}, 1.5f, {0, 0, 1080, 1920}},
        {"taller phone", {1080, 2340}, 1.5f, {0, 210, 1080, 1920}},   // bars above and below
        {"tablet", {1536, 2048}, 1.6f, {192, 0, 1152, 2048}},          // bars on the sides
        {"landscape window", {1280, 720}, 0.5625f, {437.5f, 0, 405, 720}},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        View* view = View::create("Brightleaf", s.frame);
        view->setDesignResolutionSize(720, 1280, ResolutionPolicy::ShowAll);
        EXPECT_FLOAT_EQ(view->getScale(), s.scale);
        EXPECT_NEAR(view->getViewport().origin.x, s.viewport.origin.x, 1e-3);
        EXPECT_NEAR(view->getViewport().origin.y, s.viewport.origin.y, 1e-3);
        EXPECT_NEAR(view->getViewport().size.width, s.viewport.size.width, 1e-3);
        EXPECT_NEAR(view->getViewport().size.height, s.viewport.size.height, 1e-3);

        // The design corners land on the viewport's corners (screen y runs down).
        const Vec2 bottomLeft = view->designToScreen(Vec2(0, 0));
        EXPECT_NEAR(bottomLeft.x, s.viewport.minX(), 1e-3);
        EXPECT_NEAR(bottomLeft.y, s.viewport.maxY(), 1e-3);
        const Vec2 centre = view->screenToDesign(Vec2(s.frame.width / 2, s.frame.height / 2));
        EXPECT_NEAR(centre.x, 360, 1e-3);
        EXPECT_NEAR(centre.y, 640, 1e-3);
        const Vec2 topRight = view->screenToDesign(Vec2(s.viewport.maxX(), s.viewport.minY()));
        EXPECT_NEAR(topRight.x, 720, 1e-2);
        EXPECT_NEAR(topRight.y, 1280, 1e-2);
    }
}

TEST_F(DirectorTest, ScreenTouchesAreMappedBeforeDispatch)
{
    View* view = View::create("Brightleaf", Size(1536, 2048));
    view->setDesignResolutionSize(720, 1280, ResolutionPolicy::ShowAll);
    director().setView(view);
    Vec2 seen(-1, -1);
    auto* listener = TouchListener::create();
    listener->onTouchBegan = [&](const Touch& touch, Event*) {
        seen = touch.location;
        return true;
    };
    director().getEventDispatcher().addListenerWithSceneGraphPriority(listener, scene);
    director().dispatchTouchOnScreen(TouchPhase::Began, Vec2(192 + 160, 2048 - 320)); // 100 and 200 design units in
    director().dispatchTouchOnScreen(TouchPhase::Ended, Vec2(0, 0));
    EXPECT_NEAR(seen.x, 100, 1e-3);
    EXPECT_NEAR(seen.y, 200, 1e-3);
}

TEST_F(DirectorTest, ReplacementWaitsForTheEndOfTheNextFrame)
{
    std::vector<std::string> order;
    Scene* next = Scene::create();
    auto* oldLayer = Layer::create();
    scene->addChild(oldLayer);
    oldLayer->schedule([&](float) { order.push_back("old timer"); }, 0, "t");
    runOnEngineThread([&] { order.push_back("queue"); });

    director().replaceScene(next);
    EXPECT_EQ(director().getRunningScene(), scene) << "not before the frame";
    frames(1);
    EXPECT_EQ(director().getRunningScene(), next);
    EXPECT_TRUE(next->isRunning());
    EXPECT_EQ(order, (std::vector<std::string>{"queue", "old timer"}));
    frames(2);
    EXPECT_EQ(order.size(), 2u) << "the old scene was cleaned up";
}

// Decoded pictures are let go as soon as nothing shows them: every unused one
// at a scene change, and under the memory budget only when it is exceeded.
TEST_F(DirectorTest, TexturesNothingShowsAreReleasedAtSceneChangesAndOverBudget)
{
    TextureCache& cache = TextureCache::getInstance();
    const std::string oldPicture = image("old.png", 64, 64);
    const std::string sharedPicture = image("shared.png", 32, 32);
    const std::string popupPicture = image("popup.png", 128, 128);
    scene->addChild(Sprite::create(oldPicture));
    scene->addChild(Sprite::create(sharedPicture));
    frames(1);
    ASSERT_EQ(cache.textureCount(), 2u);

    Scene* next = Scene::create();
    next->addChild(Sprite::create(sharedPicture));
    director().replaceScene(next);
    frames(1);
    EXPECT_EQ(cache.textureForPath(oldPicture), nullptr) << "the old scene's picture";
    EXPECT_NE(cache.textureForPath(sharedPicture), nullptr) << "shown on the new scene too";

    // A popup's picture stays cached after it closes while there is room...
    auto* popup = Sprite::create(popupPicture);
    next->addChild(popup);
    frames(1);
    popup->removeFromParent();
    frames(1);
    EXPECT_NE(cache.textureForPath(popupPicture), nullptr);
    // ...and goes at the end of the first frame that finds the cache over budget.
    const size_t budget = cache.memoryBudget();
    cache.setMemoryBudget(cache.bytesHeld() - 1);
    frames(1);
    cache.setMemoryBudget(budget);
    EXPECT_EQ(cache.textureForPath(popupPicture), nullptr);
    EXPECT_NE(cache.textureForPath(sharedPicture), nullptr);
    EXPECT_EQ(cache.bytesHeld(), 32u * 32 * 4);
}

TEST_F(DirectorTest, StoppedAnimationFreezesTimeButDeliversQueuedWork)
{
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(MoveBy::create(1, Vec2(60, 0)));
    int delivered = 0;
    director().stopAnimation();
    runOnEngineThread([&] { ++delivered; });
    frames(30);
    EXPECT_EQ(delivered, 1);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
    director().startAnimation();
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
}

TEST_F(DirectorTest, FrameObserverRunsOnlyWhenSomethingVisibleChanged)
{
    Node* node = Node::create();
    scene->addChild(node);
    int drawn = 0;
    director().setFrameObserver([&](Scene* shown) {
        EXPECT_EQ(shown, scene);
        ++drawn;
    });
    frames(3);
    EXPECT_EQ(drawn, 1) << "the first frame always draws";
    node->setPosition(1, 1);
    frames(3);
    EXPECT_EQ(drawn, 2);
    node->runAction(MoveBy::create(0.05f, Vec2(3, 0)));
    frames(5);
    EXPECT_EQ(drawn, 5) << "three frames of movement";
}

// A hidden spinner keeps turning (the loading scene hides its spinner but
// never stops it); that must not redraw the frame 60 times a second.
TEST_F(DirectorTest, HiddenNodesThatMoveCostNoFrames)
{
    Node* holder = Node::create();
    Node* spinner = Node::create();
    holder->addChild(spinner);
    scene->addChild(holder);
    spinner->runAction(RepeatForever::create(RotateBy::create(1.0f, 260)));
    int drawn = 0;
    director().setFrameObserver([&](Scene*) { ++drawn; });
    frames(2);
    ASSERT_EQ(drawn, 2) << "a turning spinner draws every frame";

    const struct {
        const char* what;
        Node* hidden;
    } cases[] = {{"the spinner hidden", spinner}, {"its parent hidden", holder}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.hidden->setVisible(false);
        frames(1); // the frame that takes it away
        drawn = 0;
        frames(10);
        EXPECT_EQ(drawn, 0);
        spinner->setOpacity(100); // still hidden: nothing to draw
        frames(1);
        EXPECT_EQ(drawn, 0);
        c.hidden->setVisible(true);
        frames(1);
        EXPECT_EQ(drawn, 1) << "showing it again draws";
    }
    // Toggling a child of a hidden parent changes nothing on screen either.
    holder->setVisible(false);
    frames(1);
    drawn = 0;
    spinner->setVisible(false);
    spinner->setVisible(true);
    frames(1);
    EXPECT_EQ(drawn, 0);
}

// A window sleeps while nothing is due and then hands the time it slept to
// the director at once: the timers catch up, while the queue and the actions
// wait for the next frame, so what woke the window starts from then.
TEST_F(DirectorTest, IdleTimeMovesTheTimersOnButNotTheActionsOrTheQueue)
{
    Node* node = Node::create();
    scene->addChild(node);
    int fired = 0;
    node->scheduleOnce([&](float) { ++fired; }, 3, "later");
    int delivered = 0;
    runOnEngineThread([&] { ++delivered; });
    node->runAction(MoveBy::create(1, Vec2(60, 0)));

    director().passIdleTime(2.9f);
    EXPECT_EQ(fired, 0);
    director().passIdleTime(0.2f);
    EXPECT_EQ(fired, 1) << "the timer falls due within the sleep";
    EXPECT_NEAR(director().getTotalTime(), 3.1, 1e-5);
    EXPECT_EQ(delivered, 0);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0) << "the action did not jump by the sleep";
    frames(1);
    EXPECT_EQ(delivered, 1);
    EXPECT_NEAR(node->getPositionX(), 1, 1e-3);

    director().stopAnimation();
    director().passIdleTime(5);
    EXPECT_NEAR(director().getTotalTime(), 3.1 + kFrame, 1e-5) << "in the background the clock stands";
}

// What keeps a sleeping window's frames going: any action that leads
// somewhere, but not the endless turn of a spinner nobody sees.
TEST_F(DirectorTest, OnlyActionsWithAnEffectNeedFrames)
{
    ActionManager& actions = director().getActionManager();
    Node* holder = Node::create();
    scene->addChild(holder);
    const auto actionOn = [&](bool shown, Action* action) {
        Node* node = Node::create();
        holder->addChild(node);
        node->setVisible(shown);
        node->runAction(action);
        return node;
    };
    const struct {
        const char* what;
        bool shown;
        std::function<Action*()> make;
        bool needsFrames;
    } cases[] =
        {
            {"a shown spinner", true, [] { return RepeatForever::create(RotateBy::create(1, 260)); }, true},
            {"a hidden spinner", false, [] { return RepeatForever::create(RotateBy::create(1, 260)); }, false},
            {"a hidden node's move that ends", false, [] { return MoveBy::create(1, Vec2(5, 0)); }, true},
            {"a hidden node's delayed call", false,
             [] {
        return Sequence::create({DelayTime::create(1), CallFunc::create([] {})});
             },
             true},
            {"a hidden node's endless calls", false,
             [] {
        return RepeatForever::create(Sequence::create({DelayTime::create(1), CallFunc::create([] {})}));
             },
             true},
      };
    EXPECT_FALSE(actions.hasActionThatNeedsFrames());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Node* node = actionOn(c.shown, c.make());
        EXPECT_EQ(actions.hasActionThatNeedsFrames(), c.needsFrames);
        node->removeFromParent();
        EXPECT_FALSE(actions.hasActionThatNeedsFrames());
    }
    // A spinner whose parent is hidden is hidden too; a paused one counts for nothing.
    actionOn(true, RepeatForever::create(RotateBy::create(1, 260)));
    holder->setVisible(false);
    EXPECT_FALSE(actions.hasActionThatNeedsFrames());
    holder->setVisible(true);
    EXPECT_TRUE(actions.hasActionThatNeedsFrames());
    for (Node* child : holder->getChildren())
        actions.pauseTarget(child);
    EXPECT_FALSE(actions.hasActionThatNeedsFrames());
}

TEST_F(DirectorTest, EndRaisesTheFlagTheRunnerReads)
{
    EXPECT_FALSE(director().isMainLoopEnded());
    scene->runAction(CallFunc::create([] { Director::getInstance().end(); }));
    frames(1);
    EXPECT_TRUE(director().isMainLoopEnded());
    EXPECT_EQ(director().getWinSize(), Size(720, 1280));
    EXPECT_FLOAT_EQ(director().getAnimationInterval(), 1.0f / 60);
}

} // namespace

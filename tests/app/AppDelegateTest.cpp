/*
 * Tests how AppDelegate's launch, background and foreground handlers, and the game start callback,
 * act on the director, the shared KDEnvironment and the Java activity. The tests call the handlers
 * directly and count the recorded Java calls by method name. The director and the environment
 * outlive a single test, so the fixture resets the one before and after each test and releases the
 * other afterwards.
 */
#include "app/AppDelegate.h"
#include "app/KDEnvironment.h"
#include "app/NativeCallbacks.h"
#include "support/RecordingActivity.h"

#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/View.h"

#include <gtest/gtest.h>

namespace {

class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Director::getInstance().reset(); }
    void TearDown() override
    {
        engine::Director::getInstance().reset();
        KDEnvironment::releaseInstance();
    }

    // Runs a plain scene holding a layer under `layerTag`, as each screen does.
    void showScreenWithLayerTag(int layerTag)
    {
        auto* scene = engine::Scene::create();
        scene->addChild(engine::Layer::create(), 0, layerTag);
        engine::Director::getInstance().replaceScene(scene);
        // One frame lets the scene change take effect, so the handlers under test find this scene
        // running.
        engine::Director::getInstance().mainLoop(1.0f / 60);
    }

    // Declared before m_app, so it is built first and destroyed last.
    RecordingActivity m_activity;
    AppDelegate m_app;
};

TEST_F(AppDelegateTest, LaunchSetsUpTheViewAndRunsTheLoadingScene)
{
    ASSERT_TRUE(m_app.applicationDidFinishLaunching());
    engine::Director& director = engine::Director::getInstance();
    ASSERT_NE(director.getView(), nullptr);
    EXPECT_EQ(director.getView()->getDesignResolutionSize(), engine::Size(720, 1280));
    EXPECT_EQ(director.getView()->getResolutionPolicy(), engine::ResolutionPolicy::ShowAll);
    // One sixtieth of a second as a float.
    EXPECT_FLOAT_EQ(director.getAnimationInterval(), 0.016666668f);
    EXPECT_FALSE(director.isDisplayStats());

    ASSERT_NE(director.getRunningScene(), nullptr);
    EXPECT_NE(director.getRunningScene()->getChildByTag(1000), nullptr);
    // The loading layer asks for permissions and nothing else yet.
    EXPECT_EQ(m_activity.count("JniAndroid_M_Authority"), 1);
    EXPECT_EQ(m_activity.count("JniAndroidInit"), 0);
}

TEST_F(AppDelegateTest, BackgroundMarksOnlyTheMultiplayerScreens)
{
    const struct {
        int layerTag;
        bool marked;
    } cases[] = {{1001, false}, {2001, false}, {3001, false}, {6001, true}, {7001, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layerTag);
        // Cleared for each row because the foreground handler leaves it set: the mark from 6001
        // would otherwise let 7001 pass without setting anything.
        KDEnvironment::getInstance()->wentToBackground = false;
        showScreenWithLayerTag(c.layerTag);

        m_app.applicationDidEnterBackground();
        EXPECT_FALSE(engine::Director::getInstance().isAnimating());
        EXPECT_EQ(KDEnvironment::getInstance()->wentToBackground, c.marked);

        // Coming back does not clear it: the multiplayer screens do.
        m_app.applicationWillEnterForeground();
        EXPECT_TRUE(engine::Director::getInstance().isAnimating());
        EXPECT_EQ(KDEnvironment::getInstance()->wentToBackground, c.marked);
    }
}

TEST_F(AppDelegateTest, ForegroundChecksOfferwallPointsExceptOnTheQuestionScene)
{
    // Only 3001 expects no check. No scene is shown here, so the rows differ by the screen code
    // alone.
    const struct {
        int screenCode;
        int checks;
    } cases[] = {{1001, 1}, {2001, 1}, {3001, 0}, {4001, 1}, {6001, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screenCode);
        // Dropped for each row, so the count below covers one return to the foreground and not the
        // sum of the earlier ones.
        m_activity.calls.clear();
        KDEnvironment::getInstance()->setCurSceneScreen(c.screenCode);
        m_app.applicationWillEnterForeground();
        EXPECT_EQ(m_activity.count("JniOfferWallPointCheck"), c.checks);
    }
}

TEST_F(AppDelegateTest, GameStartRunsTheChainOnlyOnTheLoadingScene)
{
    // The running scene has a layer under 1001 and none under 1000, the loading layer's tag, so
    // the callback must not start the chain.
    showScreenWithLayerTag(1001);
    NativeJniGameStart();
    EXPECT_EQ(m_activity.count("JniAndroidInit"), 0);

    m_app.applicationDidFinishLaunching();
    engine::Director::getInstance().mainLoop(1.0f / 60); // a scene already runs: the loading scene replaces it
    auto* intro = engine::Director::getInstance().getRunningScene()->getChildByTag(1000);
    ASSERT_NE(intro, nullptr);
    // The Java activity lacks JniAndroidInit here, so the chain stops at once
    // with the failure popup; what matters is that the chain started.
    m_activity.missing = {"JniAndroidInit"};
    NativeJniGameStart();
    EXPECT_EQ(m_activity.count("JniShowAlertDialog"), 1);
}

} // namespace

// The screen-code table on a running scene: the back key of every code and
// the wait overlay's spinner and buttons.

#include "app/KDButtonSwitchable.h"
#include "app/KDEnvironment.h"
#include "app/NativeCallbacks.h"
#include "support/RecordingActivity.h"

#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace {

// Remembers the last enable or disable call, so a test can tell which layer the wait overlay
// switched.
class ToggleLayer : public engine::Layer, public KDButtonSwitchable {
public:
    static ToggleLayer* create(const std::string& className = {})
    {
        auto* layer = new ToggleLayer();
        layer->setClassName(className);
        return engine::finishCreate(layer, layer->init());
    }
    void buttonEnable() override { enabled = true; }
    void buttonDisable() override { enabled = false; }
    bool enabled = true;
};

class KDEnvironmentScreensTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        engine::Director::getInstance().reset();
        KDEnvironment::releaseInstance();
    }

    // A running scene with a main layer under `tag`.
    ToggleLayer* runScreen(int tag)
    {
        engine::Scene* scene = engine::Scene::create();
        ToggleLayer* layer = ToggleLayer::create();
        scene->addChild(layer, 0, tag);
        engine::Director::getInstance().runWithScene(scene);
        return layer;
    }

    // Advances the director by `count` steps of 1/60 second, so 60 frames are one second.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            engine::Director::getInstance().mainLoop(1.0f / 60);
    }

    // Fetched anew on each call, because TearDown releases the instance.
    KDEnvironment* env() { return KDEnvironment::getInstance(); }
    RecordingActivity java;
};

TEST_F(KDEnvironmentScreensTest, BackKeyOfEveryScreenCode)
{
    const int codes[] = {1001, 1002, 2001, 2002, 2003, 2004, 3001, 3002, 3003, 3004, 3005, 3006, 4001, 5001, 5002,
                         6001, 6002, 6003, 6005, 6006, 6007, 7001, 7002, 7003, 7004, 7005, 7006, 7007, 9999};
    // One scene serves the whole list, so the rows differ by the screen code alone.
    runScreen(1001);
    for (int code : codes) {
        SCOPED_TRACE(code);
        java.calls.clear();
        env()->setCurSceneScreen(code);
        // The press goes in by both routes, directly and through the native callback, which is why
        // 1001 expects two exits.
        env()->backPressed();
        NativeJniOnBackPressed();
        // Only the main menu asks the Java activity for anything: to exit.
        EXPECT_EQ(java.count("JniAppExit"), code == 1001 ? 2 : 0);
        // The total is checked besides the named count, so a call to another Java method fails the
        // test as well.
        EXPECT_EQ(java.calls.size(), code == 1001 ? 2u : 0u);
        EXPECT_EQ(env()->getCurSceneScreen(), code);
    }
}

// These codes belong to screens with a main layer, but no scene exists to hold one; the press must
// return without a Java call.
TEST_F(KDEnvironmentScreensTest, BackKeyWithNoSceneRunningDoesNothing)
{
    for (int code : {2001, 3001, 4001, 6001, 7001}) {
        env()->setCurSceneScreen(code);
        env()->backPressed();
    }
    EXPECT_TRUE(java.calls.empty());
}

TEST_F(KDEnvironmentScreensTest, WaitOverlayAddsOneSpinnerAndReenablesTheButtons)
{
    // Pairs of screen code and main layer tag. They are equal in these rows, but not for every
    // code: 2003 below works on the layer under 2001.
    const std::pair<int, int> rows[] = {{1001, 1001}, {2001, 2001}, {3001, 3001},
                                        {4001, 4001}, {6001, 6001}, {7001, 7001}};
    for (const auto& [code, tag] : rows) {
        SCOPED_TRACE(code);
        ToggleLayer* layer = runScreen(tag);
        env()->setCurSceneScreen(code);

        // Shown twice, through the callback and directly: the second call must not add another
        // spinner.
        NativeJniInAppShowProgress();
        env()->showProgress();
        EXPECT_FALSE(layer->enabled);
        int spinners = 0;
        // Counted over all children, because getChildByTag returns a single node and would hide a
        // duplicate.
        for (engine::Node* child : layer->getChildren())
            spinners += child->getTag() == KDEnvironment::kProgressTag;
        EXPECT_EQ(spinners, 1);
        engine::Node* spinner = layer->getChildByTag(KDEnvironment::kProgressTag);
        EXPECT_EQ(spinner->getImagePath(), "images/progress_img.png");
        // The centre of the 720 by 1280 design size. The z-order below is the largest 32-bit int,
        // so no sibling can have a higher one.
        EXPECT_EQ(spinner->getPosition(), engine::Vec2(360, 640));
        EXPECT_EQ(spinner->getLocalZOrder(), 2147483647);

        NativeJniInAppHideProgress();
        EXPECT_TRUE(layer->enabled);
        EXPECT_EQ(layer->getChildByTag(KDEnvironment::kProgressTag), nullptr);
        // Clears the scene so that the next row's runScreen starts without one.
        engine::Director::getInstance().reset();
    }
}

TEST_F(KDEnvironmentScreensTest, SpinnerTurns260DegreesASecond)
{
    ToggleLayer* layer = runScreen(2001);
    env()->setCurSceneScreen(2001);
    env()->showProgress();
    frames(30);
    // 30 frames are half a second, and 260 * 0.5 = 130 degrees; the tolerance takes up rounding in
    // the summed frame times.
    EXPECT_NEAR(layer->getChildByTag(KDEnvironment::kProgressTag)->getRotation(), 130.0f, 0.5f);
}

TEST_F(KDEnvironmentScreensTest, OverlayRowsSwitchTheOverlayNotTheScreen)
{
    ToggleLayer* stage = runScreen(2001);
    // Added without a tag, so its class name is what sets this layer apart.
    ToggleLayer* shop = ToggleLayer::create("InAppLayer");
    stage->addChild(shop, 2147483647);
    // With code 2003 the two effects land on different layers: the buttons of the InAppLayer are
    // switched, while the spinner is added to the stage layer below it.
    env()->setCurSceneScreen(2003);

    env()->showProgress();
    EXPECT_FALSE(shop->enabled);
    EXPECT_TRUE(stage->enabled);
    EXPECT_NE(stage->getChildByTag(KDEnvironment::kProgressTag), nullptr);
    env()->hideProgress();
    EXPECT_TRUE(shop->enabled);
    EXPECT_EQ(stage->getChildByTag(KDEnvironment::kProgressTag), nullptr);
}

TEST_F(KDEnvironmentScreensTest, CodesWithoutOverlayOrWithoutTheirLayerDoNothing)
{
    ToggleLayer* layer = runScreen(3001);
    // The last code, 4001, does have an overlay, as the test of the wait overlay shows, but its
    // layer is not in this scene, which holds only 3001. The screen that is running must not be
    // switched in its place.
    for (int code : {1002, 2004, 3002, 3005, 3006, 5001, 7005, 4001}) {
        SCOPED_TRACE(code);
        env()->setCurSceneScreen(code);
        env()->showProgress();
        EXPECT_TRUE(layer->enabled);
        EXPECT_EQ(layer->getChildByTag(KDEnvironment::kProgressTag), nullptr);
        // Hiding must also cope with an overlay that was never shown.
        env()->hideProgress();
    }
}

TEST_F(KDEnvironmentScreensTest, LateCallbacksOnOtherScreensAreHarmless)
{
    // This scene has no loading layer, so the late game start finds nothing to run, and neither
    // callback may reach the Java activity.
    runScreen(2001);
    env()->setCurSceneScreen(2004);
    NativeJniGameStart();
    NativeJniInstallCheckCoinUpdate();
    EXPECT_TRUE(java.calls.empty());
    // The credits go to the server whatever shows (tests/coins).
}

} // namespace

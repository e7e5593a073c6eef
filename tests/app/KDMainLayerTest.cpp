/*
 * Checks how a KDMainLayer in a running scene reacts to keys. Each test puts a TestLayer into a
 * scene, runs it through the Director and sends key presses there; the effect is read from the
 * number of JniAppExit calls the activity recorded. SetUp puts KDEnvironment on scene code 1001,
 * where Back leads to that call.
 */
#include "app/KDEnvironment.h"
#include "app/KDMainLayer.h"
#include "support/RecordingActivity.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace {

// Gives the tests read access to the window size that the base class keeps in its members.
class TestLayer : public KDMainLayer {
public:
    static TestLayer* create()
    {
        auto* layer = new TestLayer();
        return engine::finishCreate(layer, layer->init());
    }
    float width() const { return m_winWidth; }
    float height() const { return m_winHeight; }
};

class KDMainLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The Director and KDEnvironment are shared by the whole process, so both are put into a
        // known state first.
        engine::Director::getInstance().reset();
        KDEnvironment::getInstance()->setCurSceneScreen(1001);
    }
    void TearDown() override
    {
        engine::Director::getInstance().reset();
        KDEnvironment::releaseInstance();
    }

    RecordingActivity m_activity;
};

TEST_F(KDMainLayerTest, BackKeyRunsTheScreenCodesBackActionAndOtherKeysNothing)
{
    auto* scene = engine::Scene::create();
    auto* layer = TestLayer::create();
    scene->addChild(layer, 0, 1001);
    engine::Director::getInstance().runWithScene(scene);
    EXPECT_FLOAT_EQ(layer->width(), 720);
    EXPECT_FLOAT_EQ(layer->height(), 1280);

    engine::Director::getInstance().dispatchKeyPress(engine::KeyCode::Enter);
    engine::Director::getInstance().dispatchKeyPress(engine::KeyCode::Backspace);
    // Backspace is a different key from Back and must not exit either.
    EXPECT_EQ(m_activity.count("JniAppExit"), 0);

    // On the main menu's code the back key asks the Java activity to exit.
    EXPECT_TRUE(engine::Director::getInstance().dispatchKeyPress(engine::KeyCode::Back));
    EXPECT_EQ(m_activity.count("JniAppExit"), 1);
}

TEST_F(KDMainLayerTest, ListenerGoesAwayWithTheLayer)
{
    auto* scene = engine::Scene::create();
    auto* layer = TestLayer::create();
    scene->addChild(layer, 0, 1001);
    engine::Director::getInstance().runWithScene(scene);
    // The scene keeps running, so the unhandled key below shows that removing the layer is enough
    // to end its listening.
    layer->removeFromParent();
    EXPECT_FALSE(engine::Director::getInstance().dispatchKeyPress(engine::KeyCode::Back));
    EXPECT_EQ(m_activity.count("JniAppExit"), 0);
}

} // namespace

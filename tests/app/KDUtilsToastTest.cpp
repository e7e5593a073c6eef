/*
 * Checks KDUtils::showToast through the node it adds to the running scene. The fixture starts each
 * test with a fresh scene, toast() finds the strip among its children, and advance() drives the
 * Director's main loop so that the fades run in virtual time. A separate test without the fixture
 * covers calls made when no scene runs.
 */
#include "app/KDUtils.h"

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

class KDUtilsToastTest : public testing::Test {
protected:
    void SetUp() override
    {
        engine::Director::getInstance().reset();
        scene = engine::Scene::create();
        engine::Director::getInstance().runWithScene(scene);
    }
    void TearDown() override { engine::Director::getInstance().reset(); }

    // Steps the virtual clock in frames of at most 1/60 s.
    void advance(float seconds)
    {
        const float frame = 1.0f / 60;
        // Stops at less than half a frame left, so rounding errors from the repeated subtraction
        // add no extra step: 0.1 s gives six frames.
        for (; seconds > frame / 2; seconds -= frame)
            engine::Director::getInstance().mainLoop(std::min(frame, seconds));
    }

    // Returns the first match, or null once the toast has removed itself.
    engine::Node* toast() const
    {
        for (engine::Node* child : scene->getChildren())
            if (child->getClassName() == "KDToast")
                return child;
        return nullptr;
    }

    engine::Scene* scene = nullptr;
};

TEST_F(KDUtilsToastTest, SitsAtItsPositionAboveEverything)
{
    // The heights are 80, 50 and 20 percent of the 1280 high window. The value 7 is no named
    // position and falls back to the bottom.
    const std::vector<std::pair<ToastPos, float>> cases = {
        {TOAST_TOP, 1024}, {TOAST_CENTER, 640}, {TOAST_BOTTOM, 256}, {static_cast<ToastPos>(7), 256}};
    for (const auto& [position, bottom] : cases) {
        SCOPED_TRACE(bottom);
        KDUtils::showToast("코인이 부족합니다.", position);
        engine::Node* strip = toast();
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->getLocalZOrder(), INT_MAX);
        EXPECT_FLOAT_EQ(strip->getPosition().y, bottom);
        EXPECT_FLOAT_EQ(strip->getContentSize().width, 720);
        EXPECT_FLOAT_EQ(strip->getContentSize().height, 69);
        ASSERT_EQ(strip->getChildrenCount(), 2u);
        EXPECT_FLOAT_EQ(strip->getChildren().at(0)->getPosition().y, 69);
        auto* label = dynamic_cast<engine::Label*>(strip->getChildren().at(1));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), "코인이 부족합니다.");
        EXPECT_FLOAT_EQ(label->getFontSize(), 28);
        EXPECT_EQ(label->getFontFile(), "");
        EXPECT_FLOAT_EQ(label->getPosition().x, 360);
        // Half of the strip's height of 69, as 360 is half its width, so the label sits in the
        // middle.
        EXPECT_FLOAT_EQ(label->getPosition().y, 34.5f);
        // Otherwise toast() would find this strip again in the next round.
        strip->removeFromParent();
    }
}

TEST_F(KDUtilsToastTest, FadesInStaysAndRemovesItself)
{
    KDUtils::showToast("저장되었습니다.", TOAST_CENTER);
    engine::Node* strip = toast();
    ASSERT_NE(strip, nullptr);
    engine::Node* label = strip->getChildren().at(1);
    EXPECT_EQ(strip->getOpacity(), 0);

    // The strip ends its fade at 230 and stays slightly see-through, while its label becomes fully
    // opaque.
    advance(0.1f);
    EXPECT_EQ(strip->getOpacity(), 230);
    EXPECT_EQ(label->getOpacity(), 255);
    advance(2.0f);
    EXPECT_EQ(strip->getOpacity(), 230);
    advance(0.25f);
    // Checked before strip is read again, as the pointer may dangle once the toast is gone. At
    // 2.35 s in all it is still fading; by 2.45 s it has been removed.
    ASSERT_NE(toast(), nullptr);
    EXPECT_GT(strip->getOpacity(), 0);
    advance(0.1f);
    EXPECT_EQ(toast(), nullptr);
}

TEST_F(KDUtilsToastTest, ASecondToastIsDrawnOverTheFirst)
{
    KDUtils::showToast("하나", TOAST_BOTTOM);
    KDUtils::showToast("둘", TOAST_BOTTOM);
    // The second toast does not replace the first; each runs out on its own.
    EXPECT_EQ(scene->getChildrenCount(), 2u);
    advance(2.5f);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST(KDUtilsToastWithoutSceneTest, DoesNothing)
{
    engine::Director::getInstance().reset();
    KDUtils::showToast("아무도 없음", TOAST_TOP);
    KDUtils::showToast(nullptr, TOAST_TOP);
    EXPECT_EQ(engine::Director::getInstance().getRunningScene(), nullptr);
}

} // namespace

/*
 * Checks a popup's answers, its removal from its owner, and its layout, on a scene rebuilt for
 * each test. The fixture puts an owner layer in a running scene, and its two helpers fill a popup
 * through show() before adding it to that layer. The answer tests call the button callbacks
 * directly and then look at what the delegate received and at what is left in the tree. The layout
 * tests press nothing: they walk from the popup to its panel and on to the labels and buttons, so
 * they depend on that nesting.
 */
#include "support/SceneHarness.h"
#include "widgets/KDPopup.h"

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/ui/MenuItem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Keeps each answer as a word plus the tag, in order of arrival. Comparing the whole list
// therefore catches a wrong callback, a wrong tag, a missing answer and a repeated one.
struct RecordingDelegate : KDPopupDelegate {
    void onKDPopupOk(int tag) override { answers.push_back("ok " + std::to_string(tag)); }
    void onKDPopupCancel(int tag) override { answers.push_back("cancel " + std::to_string(tag)); }
    void onKDPopupDone(int tag) override { answers.push_back("done " + std::to_string(tag)); }
    std::vector<std::string> answers;
};

class KDPopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The director is shared by the whole process, so it is reset before the new scene is
        // built; otherwise a scene left by an earlier test could still be running.
        engine::Director::getInstance().reset();
        m_scene = engine::Scene::create();
        m_owner = engine::Layer::create();
        m_scene->addChild(m_owner);
        engine::Director::getInstance().runWithScene(m_scene);
    }
    void TearDown() override { engine::Director::getInstance().reset(); }

    KDPopup* showTwoButtons(KDPopupDelegate* delegate, int tag)
    {
        KDPopup* popup = KDPopup::create();
        popup->show("제목", "힌트를 보시겠습니까?", "취소", "확인", delegate, tag);
        m_owner->addChild(popup, 2147483647);
        return popup;
    }

    KDPopup* showOneButton(KDPopupDelegate* delegate, int tag)
    {
        KDPopup* popup = KDPopup::create();
        popup->show("알림", "서버 점검 중입니다.", "확인", delegate, tag);
        m_owner->addChild(popup, 2147483647);
        return popup;
    }

    // The generated assets, so that the panel and the buttons have their real sizes.
    SceneHarness h;
    // Plain pointers that the fixture never deletes. They are set again in SetUp and must not be
    // used once the director has been reset.
    engine::Scene* m_scene = nullptr;
    engine::Layer* m_owner = nullptr;
};

TEST_F(KDPopupTest, EachButtonAnswersWithTheTagAndTheRightOperation)
{
    // Each row pairs a callback with the popup form that has that button. The left button must
    // give cancel and the right one ok, so swapped wiring fails here.
    const struct {
        const char* name;
        std::function<void(KDPopup*)> press;
        bool twoButtons;
        const char* expected;
    } cases[] = {
        {"left", [](KDPopup* p) { p->leftBtnCallBack(nullptr); }, true, "cancel 8002"},
        {"right", [](KDPopup* p) { p->rightBtnCallBack(nullptr); }, true, "ok 8002"},
        {"done", [](KDPopup* p) { p->doneBtnCallBack(nullptr); }, false, "done 8002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new delegate for each row keeps earlier answers out of the comparison, and it is
        // declared before the popup so that it is alive when the button answers.
        RecordingDelegate delegate;
        KDPopup* popup = c.twoButtons ? showTwoButtons(&delegate, 8002) : showOneButton(&delegate, 8002);
        c.press(popup);
        EXPECT_EQ(delegate.answers, std::vector<std::string>{c.expected});
        EXPECT_EQ(m_owner->getChildrenCount(), 0u); // the popup removed itself
    }
}

TEST_F(KDPopupTest, NullDelegateOnlyCloses)
{
    // The first popup is closed before the second is shown, and one count at the end covers both:
    // either popup left behind would make it nonzero.
    showOneButton(nullptr, 1001)->doneBtnCallBack(nullptr);
    showTwoButtons(nullptr, 1002)->rightBtnCallBack(nullptr);
    EXPECT_EQ(m_owner->getChildrenCount(), 0u);
}

// The owner tears itself down inside the answer; the popup must not be
// touched after it removed itself (the sanitizer build catches it).
TEST_F(KDPopupTest, OwnerMayFreeEverythingInsideTheAnswer)
{
    struct TearingDownDelegate : KDPopupDelegate {
        engine::Layer* owner = nullptr;
        void onKDPopupOk(int) override { owner->removeFromParent(); }
        void onKDPopupCancel(int) override {}
        void onKDPopupDone(int) override {}
    } delegate;
    delegate.owner = m_owner;
    KDPopup* popup = showTwoButtons(&delegate, 1002);
    popup->rightBtnCallBack(nullptr);
    // Runs one frame after the teardown. From here the check goes through m_scene, because m_owner
    // and popup may already be freed.
    engine::Director::getInstance().mainLoop(1.0f / 60);
    EXPECT_EQ(m_scene->getChildrenCount(), 0u);
}

TEST_F(KDPopupTest, LayoutFollowsThePanel)
{
    KDPopup* popup = showOneButton(nullptr, 0);
    EXPECT_EQ(popup->getFillColor(), engine::Color4B(0, 0, 0, 190));
    ASSERT_EQ(popup->getChildrenCount(), 1u);
    engine::Node* panel = popup->getChildren().at(0);
    EXPECT_EQ(panel->getImagePath(), "images/popup_bg.png");
    EXPECT_EQ(panel->getPosition(), engine::Vec2(360, 640));

    // The message wraps at 456 and is centred on the panel at height 180.
    engine::Label* message = nullptr;
    // Finds the message by its text, so the test does not depend on the order of the panel's
    // children.
    for (engine::Node* child : panel->getChildren()) {
        auto* label = dynamic_cast<engine::Label*>(child);
        if (label && label->getString() == "서버 점검 중입니다.")
            message = label;
    }
    ASSERT_NE(message, nullptr);
    EXPECT_FLOAT_EQ(message->getDimensions().width, 456);
    EXPECT_EQ(message->getPosition(), engine::Vec2(panel->getContentSize().width / 2, 180));
}

TEST_F(KDPopupTest, TheOneButtonFormCentresItsButtonOnThePanelsLowerEdge)
{
    KDPopup* popup = showOneButton(nullptr, 1001);
    engine::Node* panel = popup->getChildren().at(0);
    engine::MenuItemImage* done = nullptr;
    // The button sits one level down, as the first child of a container on the panel. The count is
    // tested first so that at(0) is never asked of an empty node.
    for (engine::Node* child : panel->getChildren())
        if (child->getChildrenCount() > 0 && dynamic_cast<engine::MenuItemImage*>(child->getChildren().at(0)))
            done = static_cast<engine::MenuItemImage*>(child->getChildren().at(0));
    ASSERT_NE(done, nullptr);
    ASSERT_EQ(done->getParent()->getChildrenCount(), 1u) << "one button only";
    EXPECT_EQ(done->getParent()->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(done->getNormalImage()->getImagePath(), "images/popup_btn_n.png");
    EXPECT_EQ(done->getSelectedImage()->getImagePath(), "images/popup_btn_s.png");
    const engine::Size size = done->getContentSize();
    // Half the button's height as y rests a button anchored at its middle on the panel's lower
    // edge: one 80 high would sit at y 40 and reach down to 0.
    EXPECT_EQ(done->getPosition(), engine::Vec2(panel->getContentSize().width / 2, size.height / 2));

    engine::Label* caption = nullptr;
    for (engine::Node* child : done->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child))
            caption = label;
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getString(), "확인");
    EXPECT_FLOAT_EQ(caption->getFontSize(), 30);
    EXPECT_EQ(caption->getTextColor(), engine::Color4B(0, 122, 255, 255));
    EXPECT_EQ(caption->getPosition(), engine::Vec2(size.width / 2, size.height / 2));
}

// Title and message may come from the server, at any length: each stays in
// its band of the panel, clear of the other and of the buttons.
TEST_F(KDPopupTest, ServerTextsStayInTheirBandsOfThePanel)
{
    std::string hundredThousand;
    for (int i = 0; i < 100000; ++i)
        hundredThousand += "점검";
    const struct {
        const char* name;
        std::string title, message;
    } cases[] = {
        {"short", "공지", "서버 점검 중입니다."},
        {"a long title on one line", "멀티플레이 서버 정기 점검 안내입니다 잠시만 기다려 주세요", "짧은 공지"},
        {"many lines", "공지", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12"},
        {"100,000 characters", hundredThousand, hundredThousand},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every text is tried with both button forms, since the message has to clear the buttons
        // in each.
        for (bool twoButtons : {false, true}) {
            KDPopup* popup = KDPopup::create();
            if (twoButtons)
                popup->show(c.title, c.message, "아니요", "예", nullptr, 1002);
            else
                popup->show(c.title, c.message, "확인", nullptr, 1001);
            m_owner->addChild(popup);
            engine::Node* panel = popup->getChildren().at(0);
            std::vector<engine::Rect> labels, buttons;
            for (engine::Node* child : panel->getChildren()) {
                // Labels directly on the panel are the title and message; any other child is taken
                // as a container of buttons. Button captions lie deeper and are not collected.
                if (dynamic_cast<engine::Label*>(child))
                    labels.push_back(child->getWorldBoundingBox());
                else
                    for (engine::Node* button : child->getChildren())
                        buttons.push_back(button->getWorldBoundingBox());
            }
            // Must stop the test on failure, as labels[0] and labels[1] are read next. The title
            // is expected to be added to the panel before the message.
            ASSERT_EQ(labels.size(), 2u);
            const engine::Rect panelBox = panel->getWorldBoundingBox();
            const engine::Rect& title = labels[0];
            const engine::Rect& message = labels[1];
            for (const engine::Rect& box : labels) {
                EXPECT_GE(box.minX(), panelBox.minX());
                EXPECT_LE(box.maxX(), panelBox.maxX());
                EXPECT_LE(box.maxY(), panelBox.maxY());
            }
            // World y grows upwards, and touching edges are allowed: with the title's lower edge
            // at 300, a message top of 300 passes and 301 fails.
            EXPECT_LE(message.maxY(), title.minY()) << "the message stays under the title";
            for (const engine::Rect& button : buttons)
                EXPECT_GE(message.minY(), button.maxY()) << "and above the buttons";
            // Nothing was pressed, so the popup is still on the owner and is taken off by hand
            // before the next one is shown.
            popup->removeFromParent();
        }
    }
}

} // namespace

// The start popups on the headless engine: the notice and update alerts, the
// notice image and the recommended app with their rotation over successive
// starts (stored settings survive from one Start to the next, as from one
// run of the app to the next), and the two close operations of the owner.

#include "support/PictureFixtures.h"
#include "support/SceneHarness.h"
#include "support/StartupChain.h"

#include "app/KDEnvironment.h"
#include "net/AppsADSInfo.h"
#include "net/StartInfo.h"
#include "start/MainScene.h"
#include "start/Start.h"
#include "start/StartDelegate.h"
#include "widgets/KDButtonImageDown.h"
#include "widgets/KDSpriteImageDown.h"

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"
#include "engine/services/UserDefault.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

using startup_chain::textArguments;

namespace {

// Both callbacks write into one list, so a single comparison checks their order and that neither
// came twice.
struct RecordingOwner : StartDelegate {
    void onStartFullADSClose() override { events.push_back("fullADSClose"); }
    void onStartClose() override { events.push_back("close"); }
    std::vector<std::string> events;
};

// Every field is derived from the package name, so a test can tell from a link, address or caption
// which entry it came from. The notice picture and the icon have different file name prefixes,
// which keeps their requests apart.
AppsADSInfoItem* entry(const std::string& package)
{
    AppsADSInfoItem* item = AppsADSInfoItem::create();
    item->PackageName = package;
    item->LinkUrl = "market://details?id=" + package;
    item->ImageUrl = "http://127.0.0.1:1/images/notice-" + package + ".png";
    item->IconUrl = "http://127.0.0.1:1/images/icon-" + package + ".png";
    item->Title = "앱 " + package;
    item->Content = package + " 설명";
    return item;
}

// The list passed in is one of the static ones in AppsADSInfo, so its earlier content is dropped
// first and the order of the packages becomes the order of the rotation.
void fillList(engine::RefVector<AppsADSInfoItem>& list, const std::vector<std::string>& packages)
{
    list.clear();
    for (const std::string& package : packages)
        list.pushBack(entry(package));
}

using Alert = SceneHarness::Alert;

class StartTest : public ::testing::Test {
protected:
    StartTest()
    {
        // The game's own package and version have to be in place before a Start runs, because it
        // compares that version with the server's and opens the store with that package. The
        // version is handed over as text, as the activity returns it.
        h.activity().strings["JniGetPackageName"] = "org.brightleaf.quiz";
        h.activity().strings["JniGetVersion"] = "7";
        // An empty scene gives Start a parent without a main menu, which would open popups of its
        // own.
        engine::Director::getInstance().replaceScene(engine::Scene::create());
        h.frame();
    }

    // One start of the app: a new Start over the running scene.
    Start* begin()
    {
        // The events are cleared for each start, so the expected lists never include an earlier
        // one.
        owner.events.clear();
        start = Start::create();
        // The owner must be set before start() runs, because without a notice image both close
        // events arrive during that call. For the same reason the returned pointer may already be
        // stale, and isOpen() should be asked before it is used.
        start->setDelegate(&owner);
        h.runningScene()->addChild(start, 2147483647);
        start->start();
        return start;
    }
    // Asked of the scene: a closed Start may be freed already.
    bool isOpen() const
    {
        // The scene's children are searched by class name, so the answer never touches the start
        // pointer.
        for (engine::Node* child : h.runningScene()->getChildren())
            if (child->getClassName() == "Start")
                return true;
        return false;
    }

    // The package shown by the notice image, and then the recommended app
    // after the close button (empty when that popup is skipped).
    std::pair<std::string, std::string> oneStart()
    {
        begin();
        std::pair<std::string, std::string> shown;
        // The entry is read without asking isOpen(), so this helper needs a start that has a
        // notice image to show. The name is copied at once, before the close button can end the
        // popups.
        if (start->getNoticeEntry())
            shown.first = start->getNoticeEntry()->PackageName;
        if (isOpen())
            start->closeBtnCallBack(nullptr);
        // The order of the two conditions matters: closing the notice image may have ended Start,
        // and only while it is still open may its recommended entry be read.
        if (isOpen() && start->getRecommendedEntry()) {
            shown.second = start->getRecommendedEntry()->PackageName;
            start->leftBtnCallBack(nullptr);
        }
        EXPECT_FALSE(isOpen());
        // Whatever was shown, the owner hears of the notice image's end first and of the whole
        // Start's end second.
        EXPECT_EQ(owner.events, (std::vector<std::string>{"fullADSClose", "close"})) << "each exactly once";
        // Start has closed by now, so the pointer is cleared rather than left for a test to use by
        // mistake.
        start = nullptr;
        return shown;
    }

    std::vector<Alert> alerts() { return h.alerts(); }

    static engine::UserDefault& settings() { return engine::UserDefault::getInstance(); }

    SceneHarness h;
    RecordingOwner owner;
    Start* start = nullptr;
};

} // namespace

TEST_F(StartTest, TheNoticeImageFillsTheScreenWithItsCloseButtonInThePicturesCorner)
{
    StartInfo::IsShow = true;
    fillList(AppsADSInfo::ADSList, {"org.a"});
    begin();
    EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 5001);
    EXPECT_TRUE(owner.events.empty());

    engine::LayerColor* layer = start->getNoticeImageLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getParent(), start);
    EXPECT_EQ(layer->getFillColor(), engine::Color4B(0, 0, 0, 255));
    EXPECT_EQ(layer->getContentSize(), engine::Size(720, 1280));

    KDButtonImageDown* picture = start->getNoticeImage();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getParent(), layer);
    EXPECT_EQ(picture->getUrl(), "http://127.0.0.1:1/images/notice-org.a.png");
    EXPECT_EQ(picture->getContentSize(), engine::Size(720, 1200));
    EXPECT_EQ(picture->getPosition(), engine::Vec2(360, 640));

    engine::MenuItem* close = nullptr;
    // The close button is not reachable by a getter here, so it is found as the first item of the
    // menu inside the notice layer.
    for (engine::Node* child : layer->getChildren())
        if (auto* menu = dynamic_cast<engine::Menu*>(child))
            close = dynamic_cast<engine::MenuItem*>(menu->getChildren().at(0));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->getImagePath(), "images/notice_image_dialog_close_btn_n.png");
    const engine::Size size = close->getContentSize();
    // The picture is 720 by 1200 around (360, 640), so its upper right corner is (720, 1240), and
    // the button's edges keep 14 from it. A button of 100 by 80 would be centred at (656, 1186).
    EXPECT_EQ(close->getPosition(), engine::Vec2(360 + 360 - size.width / 2 - 14, 640 + 600 - size.height / 2 - 14));

    // The picture arrives and is shown at its full size.
    ASSERT_TRUE(h.reply("notice-org.a.png", picture_fixtures::pngBytes(72, 120)));
    EXPECT_EQ(picture->getState(), KDImageDownload::State::Shown);
}

TEST_F(StartTest, TheRecommendedAppPopupShowsIconTitleDescriptionAndTwoButtons)
{
    StartInfo::IsShow = true;
    StartInfo::IsMTShow = true;
    fillList(AppsADSInfo::ADSList, {"org.a"});
    fillList(AppsADSInfo::ADSDialogList, {"org.b"});
    begin();
    // The recommended app comes only after the notice image, so that one has to be closed first.
    // The owner then has the first of its two events, and the screen number moves on from 5001 to
    // 5002.
    start->closeBtnCallBack(nullptr);
    EXPECT_EQ(owner.events, std::vector<std::string>{"fullADSClose"});
    EXPECT_EQ(start->getNoticeImageLayer(), nullptr);
    EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 5002);

    engine::LayerColor* layer = start->getRecommendedAppLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getFillColor(), engine::Color4B(0, 0, 0, 190));
    // The panel is taken as the layer's first child, and everything else in the popup is
    // positioned relative to it, not to the screen.
    auto* background = dynamic_cast<engine::Sprite*>(layer->getChildren().at(0));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getImagePath(), "images/popup_bg.png");
    EXPECT_EQ(background->getPosition(), engine::Vec2(360, 640));
    const engine::Size panel = background->getContentSize();

    KDSpriteImageDown* icon = start->getRecommendedAppIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getParent(), background);
    EXPECT_EQ(icon->getUrl(), "http://127.0.0.1:1/images/icon-org.b.png");
    EXPECT_EQ(icon->getContentSize(), engine::Size(108, 108));
    // Half the icon's 108 is 54, so its edges keep 13 from the panel's left and top sides. That
    // puts its right edge at 121.
    EXPECT_EQ(icon->getPosition(), engine::Vec2(54 + 13, panel.height - 54 - 13));

    std::vector<engine::Label*> labels;
    std::vector<engine::MenuItem*> buttons;
    // The labels and buttons are collected in the order they were added, so index 0 is the title
    // or the left button and index 1 the description or the right button.
    for (engine::Node* child : background->getChildren()) {
        if (auto* label = dynamic_cast<engine::Label*>(child))
            labels.push_back(label);
        if (auto* menu = dynamic_cast<engine::Menu*>(child))
            for (engine::Node* item : menu->getChildren())
                buttons.push_back(dynamic_cast<engine::MenuItem*>(item));
    }
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->getString(), "추천앱:앱 org.b");
    EXPECT_EQ(labels[0]->getFontSize(), 33);
    EXPECT_EQ(labels[0]->getAnchorPoint(), engine::Vec2(0, 1));
    // The title starts 13 to the right of the icon, at 121 + 13 = 134, and hangs from its top left
    // corner, so a longer title grows away from the icon.
    EXPECT_EQ(labels[0]->getPosition(), engine::Vec2(67 + 54 + 13, panel.height - 40));
    EXPECT_EQ(labels[0]->getOutlineSize(), 1);
    EXPECT_EQ(labels[1]->getString(), "org.b 설명");
    EXPECT_EQ(labels[1]->getFontSize(), 27);
    EXPECT_EQ(labels[1]->getDimensions(), engine::Size(456, 0));
    EXPECT_EQ(labels[1]->getPosition(), engine::Vec2(panel.width / 2, 180));

    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->getImagePath(), "images/popup_btn_left_n.png");
    EXPECT_EQ(buttons[0]->getPosition(),
              engine::Vec2(buttons[0]->getContentSize().width / 2, buttons[0]->getContentSize().height / 2));
    EXPECT_EQ(buttons[1]->getImagePath(), "images/popup_btn_right_n.png");
    EXPECT_EQ(
        buttons[1]->getPosition(),
        engine::Vec2(panel.width - buttons[1]->getContentSize().width / 2, buttons[1]->getContentSize().height / 2));
    const std::vector<std::string> captions = {"닫기", "다운로드"};
    for (size_t i = 0; i < 2; ++i) {
        engine::Label* caption = nullptr;
        for (engine::Node* child : buttons[i]->getChildren())
            if (!caption)
                caption = dynamic_cast<engine::Label*>(child);
        // The caption is a label inside the button's own children, and the loop above keeps the
        // first one it meets.
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->getString(), captions[i]);
        EXPECT_EQ(caption->getTextColor(), engine::Color4B(0, 122, 255, 255));
    }

    // "다운로드" opens the app's link and ends the popups.
    start->rightBtnCallBack(nullptr);
    EXPECT_EQ(textArguments(h.activity(), "JniShowAndroidMarketLinkUrl"),
              std::vector<std::string>{"market://details?id=org.b"});
    EXPECT_EQ(owner.events, (std::vector<std::string>{"fullADSClose", "close"}));
    EXPECT_FALSE(isOpen());
}

TEST_F(StartTest, TheNoticeImageRotatesOverStartsAndRestartsWhenTheListsFirstAppChanges)
{
    StartInfo::IsShow = true;
    fillList(AppsADSInfo::ADSList, {"org.a", "org.b", "org.c"});
    std::vector<std::string> shown;
    // Three apps over four starts show that the rotation wraps: the fourth start is at the first
    // app again and leaves the count at 1, as the file check below expects.
    for (int i = 0; i < 4; ++i)
        shown.push_back(oneStart().first);
    EXPECT_EQ(shown, (std::vector<std::string>{"org.a", "org.b", "org.c", "org.a"}));
    // Stored on disk as it goes.
    engine::UserDefault onDisk(h.writablePath() + engine::UserDefault::fileName());
    EXPECT_EQ(onDisk.getIntegerForKey("UDKey_MainPopup_CNT", -1), 1);
    // The first app's name is stored beside the count. A start compares it with the current list
    // to see whether the count still belongs to that list.
    EXPECT_EQ(onDisk.getStringForKey("UDKey_MainPopup_FirstPKName"), "org.a");

    // Only the first app differs, and the stored count of 1 would have led to org.b. Getting org.d
    // shows that the changed first app, not the list's length, restarts the rotation.
    fillList(AppsADSInfo::ADSList, {"org.d", "org.b", "org.c"});
    EXPECT_EQ(oneStart().first, "org.d");
    EXPECT_EQ(oneStart().first, "org.b");

    // A count that no longer fits the list, or that was never a count, starts over.
    for (int stored : {7, -3}) {
        // The list has three apps, so 7 lies past its end and -3 before its start; neither may be
        // used as an index, and both begin again with the first app.
        settings().setIntegerForKey("UDKey_MainPopup_CNT", stored);
        EXPECT_EQ(oneStart().first, "org.d") << stored;
    }
}

TEST_F(StartTest, TheRecommendedAppNeverRepeatsTheAppTheNoticeImageJustShowed)
{
    StartInfo::IsShow = true;
    StartInfo::IsMTShow = true;

    // A single recommended app, the one just advertised: no second popup.
    fillList(AppsADSInfo::ADSList, {"org.a"});
    fillList(AppsADSInfo::ADSDialogList, {"org.a"});
    // An empty second name stands for a popup that was skipped: the only candidate was the app
    // just shown, so Start ends with the notice image.
    EXPECT_EQ(oneStart(), std::make_pair(std::string("org.a"), std::string()));

    // Two, whose next is the one just advertised: the other, and the count passes both.
    fillList(AppsADSInfo::ADSDialogList, {"org.a", "org.x"});
    // The next candidate is org.a at index 0, which the notice image has just shown, so org.x at
    // index 1 is taken. The count moves to 2, past the skipped app as well as the shown one.
    EXPECT_EQ(oneStart(), std::make_pair(std::string("org.a"), std::string("org.x")));
    EXPECT_EQ(settings().getIntegerForKey("UDKey_MainPopup_CNT2", -1), 2);
    EXPECT_EQ(settings().getStringForKey("UDKey_MainPopup_CurPKName", "unset"), "") << "emptied once shown";

    // Next start: the count of 2 wraps to 0, which is again the app just shown.
    EXPECT_EQ(oneStart(), std::make_pair(std::string("org.a"), std::string("org.x")));

    // A new list with an unrelated notice app: the rotation starts over and runs plainly.
    fillList(AppsADSInfo::ADSList, {"org.n"});
    fillList(AppsADSInfo::ADSDialogList, {"org.p", "org.q", "org.r"});
    std::vector<std::string> shown;
    // The count left behind is 2, which would point at org.r. Seeing org.p first shows that the
    // recommended list restarts on its own changed first app, and the fourth start shows it
    // wrapping.
    for (int i = 0; i < 4; ++i)
        shown.push_back(oneStart().second);
    EXPECT_EQ(shown, (std::vector<std::string>{"org.p", "org.q", "org.r", "org.p"}));
}

TEST_F(StartTest, WithoutANoticeImageTheBannerIsAskedForAndStartClosesAtOnce)
{
    // There are two ways to have no notice image: the switch is off although an app is listed, or
    // the switch is on and the list is empty.
    const struct {
        bool isShow;
        std::vector<std::string> ads;
    } cases[] = {
        {false, {"org.a"}},
        {true, {}},
    };
    // A recommended app is made available on purpose: it follows a notice image only, so here it
    // must not appear although it could.
    StartInfo::IsMTShow = true;
    fillList(AppsADSInfo::ADSDialogList, {"org.b"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.isShow);
        StartInfo::IsShow = c.isShow;
        fillList(AppsADSInfo::ADSList, c.ads);
        begin();
        // Both events are already there when begin() returns, with no button pressed and no frame
        // run in between.
        EXPECT_EQ(owner.events, (std::vector<std::string>{"fullADSClose", "close"}));
        EXPECT_FALSE(isOpen());
        EXPECT_EQ(h.http().pendingCount(), 0u) << "no picture is asked for";
    }
    // Nothing of the rotation moved.
    EXPECT_EQ(settings().getIntegerForKey("UDKey_MainPopup_CNT2", 0), 0);
}

TEST_F(StartTest, WithoutRecommendedAppsClosingTheNoticeImageEndsStart)
{
    StartInfo::IsShow = true;
    fillList(AppsADSInfo::ADSList, {"org.a"});
    // The recommended app needs both the switch and an entry. The first round has an entry with
    // the switch off, the second has the switch on with an empty list.
    for (bool isMTShow : {false, true}) {
        StartInfo::IsMTShow = isMTShow;
        fillList(AppsADSInfo::ADSDialogList, isMTShow ? std::vector<std::string>{} : std::vector<std::string>{"org.b"});
        EXPECT_EQ(oneStart(), std::make_pair(std::string("org.a"), std::string()));
    }
}

TEST_F(StartTest, TappingThePictureOpensItsLinkAndGoesOnToTheRecommendedApp)
{
    StartInfo::IsShow = true;
    StartInfo::IsMTShow = true;
    fillList(AppsADSInfo::ADSList, {"org.a"});
    fillList(AppsADSInfo::ADSDialogList, {"org.b"});
    begin();
    // The delegate method is called directly with the picture as sender. The first phase of the
    // touch must change nothing, or a finger merely put down would already open the link.
    start->onKDButtonImageDownTouchEvent(start->getNoticeImage(), engine::Button::TouchEventType::Began);
    EXPECT_NE(start->getNoticeImageLayer(), nullptr) << "only the end of a touch acts";
    start->onKDButtonImageDownTouchEvent(start->getNoticeImage(), engine::Button::TouchEventType::Ended);
    EXPECT_EQ(textArguments(h.activity(), "JniShowAndroidMarketLinkUrl"),
              std::vector<std::string>{"market://details?id=org.a"});
    EXPECT_EQ(start->getNoticeImageLayer(), nullptr);
    ASSERT_NE(start->getRecommendedEntry(), nullptr);
    EXPECT_EQ(start->getRecommendedEntry()->PackageName, "org.b");
    // A close arriving in the same frame (the back key) changes nothing more.
    start->closeBtnCallBack(nullptr);
    // The second close must not report the notice image's end again, so the owner still has a
    // single event while the recommended app is open.
    EXPECT_EQ(owner.events, std::vector<std::string>{"fullADSClose"});
    start->leftBtnCallBack(nullptr);
    EXPECT_EQ(textArguments(h.activity(), "JniShowAndroidMarketLinkUrl").size(), 1u) << "닫기 opens nothing";
}

TEST_F(StartTest, TheNoticeComesBeforeTheUpdateRequestAndOnlyANewerVersionAsks)
{
    // The tags are listed in the order the alerts appear, -1 for the notice and 0 for the update.
    // Against the app's own version 7, only 8 asks; an equal or lower version does not, and
    // neither does 99 while the update switch is off.
    const struct {
        const char* notice;
        bool isUpdate;
        int appVersion; // the app's own is 7
        std::vector<int> tags;
    } cases[] = {
        {"점검 안내", true, 8, {-1, 0}},
        {"점검 안내", true, 7, {-1}},
        {"", true, 8, {0}},
        {"", false, 99, {}},
        {"", true, 6, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.notice << " " << c.appVersion);
        // Every case starts with an empty record of calls, so its alerts are counted by
        // themselves.
        h.activity().calls.clear();
        StartInfo::NoticeText = c.notice;
        StartInfo::IsUpdate = c.isUpdate;
        StartInfo::AppVersion = c.appVersion;
        begin();
        std::vector<int> tags;
        for (const Alert& alert : alerts())
            tags.push_back(alert.tag);
        EXPECT_EQ(tags, c.tags);
        for (const Alert& alert : alerts()) {
            // The notice has one button, so its cancel text is empty, while the update alert
            // offers two.
            if (alert.tag == -1) {
                EXPECT_EQ(alert.title, "공지사항");
                EXPECT_EQ(alert.message, c.notice);
                EXPECT_EQ(alert.confirm, "확인");
                EXPECT_EQ(alert.cancel, "");
            } else {
                EXPECT_EQ(alert.title, "업데이트");
                EXPECT_EQ(alert.message, "최신버전이 나왔습니다.\n최신버전으로 업데이트 해주세요.");
                EXPECT_EQ(alert.confirm, "업데이트");
                EXPECT_EQ(alert.cancel, "취소");
            }
        }
    }
}

TEST_F(StartTest, TheUpdateAlertOpensTheStorePageEvenAfterThePopupsClosed)
{
    StartInfo::IsUpdate = true;
    StartInfo::AppVersion = 8;
    begin();
    EXPECT_FALSE(isOpen()) << "no notice image: Start is gone already";
    // The alert's answer goes through KDEnvironment and not to the Start object, which has already
    // closed. The handling of the answer must therefore not need anything that Start owned.
    KDEnvironment::getInstance()->alertDone(Start::kUpdateAlertTag);
    EXPECT_EQ(textArguments(h.activity(), "JniShowAndroidMarket"), std::vector<std::string>{"org.brightleaf.quiz"});
    KDEnvironment::getInstance()->alertCancel(Start::kUpdateAlertTag);
    KDEnvironment::getInstance()->alertDone(Start::kNoticeAlertTag);
    // The count is still the 1 from the first answer, so cancelling the update and confirming the
    // notice added no store page.
    EXPECT_EQ(h.activity().count("JniShowAndroidMarket"), 1) << "only the update alert's first button opens the store";
    int clicks = 0;
    for (const auto& effect : h.sounds().effects)
        clicks += effect.path == "sounds/sound_btn_click.mp3";
    // All three answers click, whether or not they open something.
    EXPECT_EQ(clicks, 3);
}

TEST_F(StartTest, LongServerTextStaysOnThePanel)
{
    StartInfo::IsShow = true;
    StartInfo::IsMTShow = true;
    fillList(AppsADSInfo::ADSList, {"org.a"});
    AppsADSInfoItem* item = entry("org.b");
    // The title has no space to wrap at, and the different last character would be visible if the
    // text were squeezed in whole.
    item->Title = std::string(300, 'W') + "끝";
    item->Content.clear();
    // The description has spaces throughout, so it can wrap, and the limit it runs into is the
    // panel's height rather than its width.
    for (int i = 0; i < 400; ++i)
        item->Content += "아주 긴 설명 ";
    AppsADSInfo::ADSDialogList.clear();
    AppsADSInfo::ADSDialogList.pushBack(item);
    begin();
    start->closeBtnCallBack(nullptr);
    auto* background = dynamic_cast<engine::Sprite*>(start->getRecommendedAppLayer()->getChildren().at(0));
    ASSERT_NE(background, nullptr);
    const engine::Rect panel = background->getBoundingBox();
    for (engine::Node* child : background->getChildren()) {
        auto* label = dynamic_cast<engine::Label*>(child);
        if (!label)
            continue;
        SCOPED_TRACE(label->getString().substr(0, 30));
        // Shrinking is allowed only down to 0.6; text that still does not fit has to be shortened
        // and must end in the ellipsis.
        EXPECT_GE(label->getScaleX(), 0.6f) << "still readable";
        EXPECT_TRUE(label->getString().ends_with("…")) << "cut, not squeezed";
        const engine::Rect box = label->getBoundingBox(); // in the panel's coordinates
        EXPECT_GE(box.minX(), 0);
        EXPECT_LE(box.maxX(), panel.size.width);
        EXPECT_GE(box.minY(), 0);
        EXPECT_LE(box.maxY(), panel.size.height);
    }
}

TEST_F(StartTest, TheFirstMainMenuOfARunOpensThePopupsOverItsDisabledButtons)
{
    StartInfo::IsShow = true;
    StartInfo::IsMTShow = true;
    fillList(AppsADSInfo::ADSList, {"org.a"});
    fillList(AppsADSInfo::ADSDialogList, {"org.b"});
    // No main menu has been entered in this run yet, so this first one opens the popups itself,
    // with the menu as their owner instead of the recording one.
    engine::Director::getInstance().replaceScene(MainScene::createScene());
    h.frame();
    MainScene* menu = h.layer<MainScene>(MainScene::kTag);
    ASSERT_NE(menu, nullptr);
    Start* popups = menu->getStart();
    ASSERT_NE(popups, nullptr);
    EXPECT_EQ(popups->getParent(), menu);
    EXPECT_EQ(popups->getLocalZOrder(), 2147483647);
    // The menu below stays switched off for as long as the popups are open, through both of them,
    // and comes back only when Start reports its final close.
    EXPECT_FALSE(menu->getMenu()->isEnabled());
    EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 5001);

    // The back key is the notice image's close button; the banner follows.
    h.back();
    // One press of the back key ends the notice image, and the menu answers that event by asking
    // for the banner, once, while the recommended app is already showing.
    EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 5002);
    EXPECT_EQ(h.activity().count("JniShowAdBanner"), 1);
    // On the recommended app the back key does nothing.
    h.back();
    EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 5002);
    EXPECT_EQ(menu->getStart(), popups);

    popups->leftBtnCallBack(nullptr);
    // The menu lets go of Start during the callback, so popups must not be used after this and the
    // remaining checks ask the menu.
    EXPECT_EQ(menu->getStart(), nullptr);
    EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 1001);
    EXPECT_TRUE(menu->getMenu()->isEnabled());

    // The next main menu of the run has no popups.
    engine::Director::getInstance().replaceScene(MainScene::createScene());
    h.frame();
    // The lists and switches are unchanged, so only the run's own flag keeps the second menu from
    // opening popups. The banner count stays at 1 because no notice image was closed again.
    EXPECT_EQ(h.layer<MainScene>(MainScene::kTag)->getStart(), nullptr);
    EXPECT_EQ(h.activity().count("JniShowAdBanner"), 1);
}

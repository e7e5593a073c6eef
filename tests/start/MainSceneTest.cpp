// The main menu on the headless engine: the layout, the app strip built from
// AppsInfo with its downloaded icons and touches, the review prompt and its
// stored setting, the multiplayer closing notice, and the back key.

#include "support/PictureFixtures.h"
#include "support/StartupChain.h"

#include "app/KDEnvironment.h"
#include "app/SceneTags.h"
#include "net/AppsInfoItem.h"
#include "multi/KDSocketIO.h"
#include "multi/KDSocketIODelegate.h"
#include "net/MemberInfo.h"
#include "start/LoginLayer.h"
#include "start/MainScene.h"
#include "start/Start.h"
#include "widgets/KDPopup.h"
#include "widgets/KDSpriteImageDown.h"

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/ui/Button.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"
#include "engine/scene/ui/ScrollView.h"
#include "engine/services/UserDefault.h"

#include "engine/network/ScriptedWebSocketServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

#include <filesystem>
#include <string>
#include <vector>

using namespace startup_chain;

namespace {

// The same key is used to write the state through the singleton and to read it back from a second
// UserDefault opened on the file.
const char* const kReviewKey = "UDKey_MainPopup_REVIEW";

// The number in the file name identifies the request, so a test can answer a single icon, as
// h.reply("icon_3.png", ...) does.
std::string iconUrl(int i)
{
    return "http://127.0.0.1:1/images/apps/icon_" + std::to_string(i) + ".png";
}

// The announced count and the real length of the list are separate arguments so that a test can
// make them disagree. Both live in static members of AppsInfo and the strip is built when the menu
// is entered, so this has to run before enterMainMenu(). Clearing the list first lets a test call
// it again for its next case.
void fillApps(int appsNum, int listed)
{
    AppsInfo::AppsNum = appsNum;
    AppsInfo::AppsList.clear();
    for (int i = 0; i < listed; ++i) {
        AppsInfoItem* item = AppsInfoItem::create();
        item->PackageName = "org.brightleaf.app" + std::to_string(i);
        item->AppName = "앱 " + std::to_string(i);
        item->AppIconUrl = iconUrl(i);
        AppsInfo::AppsList.pushBack(item);
    }
}

// Counts over the whole life of the harness, not since the last tap, so a test expecting 1 must
// have caused one click in total. Each comparison adds 0 or 1.
int clicks(const SceneHarness& h)
{
    int n = 0;
    for (const engine::RecordedSound& effect : h.sounds().effects)
        n += effect.path == "sounds/sound_btn_click.mp3";
    return n;
}

// Looks at direct children only and returns the first match, so a picture nested deeper is not
// found. The result is null when nothing matches, which callers check before using it.
engine::Node* childShowing(const engine::Node* parent, const std::string& image)
{
    for (engine::Node* child : parent->getChildren())
        if (child->getImagePath() == image)
            return child;
    return nullptr;
}

// The stores are static and outlive a test, so they are reset on both sides of it. The constructor
// body runs after the member h is built and the destructor body runs before h is destroyed, so
// both resets happen while the harness exists.
class MainSceneTest : public ::testing::Test {
protected:
    MainSceneTest() { resetStores(); }
    ~MainSceneTest() override { resetStores(); }

    MainScene* enterMainMenu()
    {
        // The new layer is looked up by tag only after a frame has run with the replaced scene.
        // Calling this again builds another MainScene, so pointers taken from an earlier call
        // belong to the scene that was replaced and must be fetched anew.
        engine::Director::getInstance().replaceScene(MainScene::createScene());
        h.frame();
        return main();
    }
    MainScene* main() const { return h.layer<MainScene>(MainScene::kTag); }

    void storeReviewState(int value)
    {
        // Flushing puts the starting value in the file as well. A test that then reads a different
        // value from the file knows that the scene wrote it.
        engine::UserDefault::getInstance().setIntegerForKey(kReviewKey, value);
        engine::UserDefault::getInstance().flush();
    }

    // The menu's order is the contract here: 0 is single player, 1 is multiplayer and 2 is the
    // notice button. The main menu has to be the running scene, because main() is dereferenced
    // unchecked.
    engine::MenuItem* menuItem(size_t index) const
    {
        return dynamic_cast<engine::MenuItem*>(main()->getMenu()->getChildren().at(index));
    }

    // A frame's tag is its plain index, while icons and highlights add a base to it, so the three
    // can share one parent. Asking for an index past the last entry gives null, which the strip
    // test uses to prove that no further frame was built.
    engine::Button* frame(int i) const { return dynamic_cast<engine::Button*>(main()->getAppList()->getChildByTag(i)); }
    engine::Node* highlight(int i) const
    {
        return main()->getAppList()->getChildByTag(MainScene::kHighlightTagBase + i);
    }

    // Every control the screen has is on, or every one is off.
    void expectControls(bool enabled) const
    {
        EXPECT_EQ(main()->getMenu()->isEnabled(), enabled);
        EXPECT_EQ(main()->getAppList()->isTouchEnabled(), enabled);
        // With no entries this loop checks nothing, so the tests that care about the frames call
        // fillApps() before entering the menu.
        for (int i = 0; i < main()->appEntryCount(); ++i)
            EXPECT_EQ(frame(i)->isEnabled(), enabled) << "frame " << i;
    }

    SceneHarness h;
};

} // namespace

// No apps are listed and no review state is stored here, so the layer holds just its fixed parts
// and their order can be compared as a whole.
TEST_F(MainSceneTest, TheScreenIsLaidOutAsDesigned)
{
    MainScene* layer = enterMainMenu();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getClassName(), "MainScene");
    EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 1001);

    engine::Node* background = childShowing(layer, "images/main/main_bg.png");
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getPosition(), engine::Vec2(360, 640));

    ASSERT_EQ(layer->getMenu()->getChildren().size(), 3u);
    const struct {
        const char* image;
        engine::Vec2 anchor;
        float x, y; // x of the start buttons is measured from the centre
    } items[] = {
        {"images/main/main_start_btn_n.png", {0.5f, 0}, -1, 374},
        {"images/main/main_start_btn2_n.png", {0.5f, 0}, +1, 374},
        {"images/main/main_notice_btn_n.png", {0, 1}, 10, 1270},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(items[i].image);
        engine::MenuItem* item = menuItem(i);
        EXPECT_EQ(item->getImagePath(), items[i].image);
        EXPECT_EQ(item->getAnchorPoint(), items[i].anchor);
        const float w = item->getContentSize().width;
        // For the start buttons the table's x is only a sign. A button 200 wide has its centre at
        // 360 - 102 = 258 or 360 + 102 = 462, so the inner edges lie at 358 and 362 and leave a
        // gap of 4. The notice button takes its x from the table unchanged.
        const float x = i < 2 ? 360 + items[i].x * (w / 2 + 2) : items[i].x;
        EXPECT_EQ(item->getPosition(), engine::Vec2(x, items[i].y));
    }

    engine::Node* appsBackground = childShowing(layer, "images/main/main_apps_bg.png");
    ASSERT_NE(appsBackground, nullptr);
    EXPECT_EQ(appsBackground->getAnchorPoint(), engine::Vec2(0.5f, 0));
    EXPECT_EQ(appsBackground->getPosition(), engine::Vec2(360, 126));
    // The picture is stretched to the screen's width, so the product is checked and not the scale:
    // a picture 360 wide would need a scale of 2. The float comparison allows for the rounding of
    // that division.
    EXPECT_FLOAT_EQ(appsBackground->getScaleX() * appsBackground->getContentSize().width, 720);

    engine::Node* title = childShowing(layer, "images/main/main_apps_title.png");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getAnchorPoint(), engine::Vec2(0, 0));
    EXPECT_EQ(title->getPosition(), engine::Vec2(14, 316));

    engine::LayerColor* band = nullptr;
    // The band has no picture to search for, so it is found by type, and the test on band keeps
    // the first LayerColor among the children.
    for (engine::Node* child : layer->getChildren())
        if (!band)
            band = dynamic_cast<engine::LayerColor*>(child);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->getFillColor(), engine::Color4B(183, 183, 183, 255));
    EXPECT_EQ(band->getContentSize(), engine::Size(720, 126));
    EXPECT_EQ(band->getPosition(), engine::Vec2(0, 0));

    engine::ScrollView* list = layer->getAppList();
    EXPECT_EQ(list->getPosition(), engine::Vec2(0, 126));
    EXPECT_EQ(list->getContentSize(), engine::Size(720, 230));
    EXPECT_EQ(list->getDirection(), engine::ScrollDirection::Horizontal);
    EXPECT_TRUE(list->isBounceEnabled());
    EXPECT_EQ(list->getScrollBarWidth(), 4);
    EXPECT_EQ(list->getScrollBarPositionFromCorner(), engine::Vec2(2, 2));
    EXPECT_EQ(list->getScrollBarColor(), engine::Color3B::white());
    EXPECT_EQ(list->getScrollBarOpacity(), 200);

    // Drawing order: the table's order, the strip above the grey band.
    const std::vector<engine::Node*> expectedOrder = {background, layer->getMenu(), appsBackground, title, band, list};
    std::vector<engine::Node*> order;
    for (engine::Node* child : layer->getChildren())
        order.push_back(child);
    // Comparing the complete list fixes the number of children too, so an extra child fails here
    // even if the six expected ones are in order.
    EXPECT_EQ(order, expectedOrder);
}

// Six entries are enough to make the content wider than the view: the last one is centred at 88 +
// 159 * 5 = 883 and the content ends 88 further on, at 971, against a view of 720.
TEST_F(MainSceneTest, EachAppEntryIsPlacedWithItsIconNameMarkAndHighlight)
{
    fillApps(6, 6);
    MainScene* layer = enterMainMenu();
    ASSERT_EQ(layer->appEntryCount(), 6);
    // The last entry's x + 72 + 16.
    EXPECT_EQ(layer->getAppList()->getInnerContainerSize(), engine::Size(88 + 159 * 5 + 88, 230));

    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const float x = 88 + 159.0f * i;
        // fillApps() leaves IconX and IconY alone, so these values were written by the scene while
        // it placed the entries. The cast is needed because IconX is compared as a whole number
        // while x is a float.
        EXPECT_EQ(AppsInfo::AppsList.at(i)->IconX, static_cast<int>(x));
        EXPECT_EQ(AppsInfo::AppsList.at(i)->IconY, 97);

        engine::Button* button = frame(i);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getPosition(), engine::Vec2(x, 97));
        EXPECT_EQ(button->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
        EXPECT_EQ(button->getImagePath(), "images/main/main_apps_icon_bg_n.png");
        const float fw = button->getContentSize().width;

        engine::Label* name = nullptr;
        for (engine::Node* child : button->getChildren())
            if (!name)
                name = dynamic_cast<engine::Label*>(child);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->getString(), "앱 " + std::to_string(i));
        EXPECT_EQ(name->getFontFile(), "");
        EXPECT_EQ(name->getFontSize(), 17);
        EXPECT_EQ(name->getDimensions(), engine::Size(120, 0));
        EXPECT_EQ(name->getTextColor(), engine::Color4B(0, 0, 0, 255));
        // The name hangs from its top edge at y 65, so a name that wraps to more lines grows
        // downwards, away from the icon.
        EXPECT_EQ(name->getAnchorPoint(), engine::Vec2(0.5f, 1));
        EXPECT_EQ(name->getPosition(), engine::Vec2(fw / 2, 65));

        engine::Node* mark = childShowing(button, "images/main/main_apps_down.png");
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->getAnchorPoint(), engine::Vec2(1, 0));
        EXPECT_EQ(mark->getPosition(), engine::Vec2(fw - 6, 6));

        // The icon is a child of the strip and not of the button, so its position is in the
        // strip's coordinates: the frame's centre at 97 raised by 31. The name and the download
        // mark are children of the button and are measured from its corner.
        auto* icon = dynamic_cast<KDSpriteImageDown*>(layer->getAppList()->getChildByTag(MainScene::kIconTagBase + i));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getUrl(), iconUrl(i));
        EXPECT_EQ(icon->getPosition(), engine::Vec2(x, 97 + 31));
        EXPECT_EQ(icon->getContentSize(), engine::Size(96, 96));

        ASSERT_NE(highlight(i), nullptr);
        EXPECT_EQ(highlight(i)->getImagePath(), "images/main/main_apps_icon_bg_s.png");
        EXPECT_EQ(highlight(i)->getPosition(), engine::Vec2(x, 97));
        EXPECT_FALSE(highlight(i)->isVisible());
    }

    // Every icon is asked for at once; a reply shows it.
    EXPECT_EQ(h.http().pendingCount(), 6u);
    // Only the fourth icon is answered, while the others are still waiting, so an icon does not
    // depend on the replies before it. The picture is 48 wide and the icon's box 96, which gives
    // the scale of 2 checked below.
    ASSERT_TRUE(h.reply("icon_3.png", picture_fixtures::pngBytes(48, 48)));
    auto* icon = dynamic_cast<KDSpriteImageDown*>(layer->getAppList()->getChildByTag(MainScene::kIconTagBase + 3));
    EXPECT_EQ(icon->getState(), KDImageDownload::State::Shown);
    EXPECT_FLOAT_EQ(icon->getScaleX(), 2);
}

// The number shown is the smallest of the announced count, the list's length and kMaxAppEntries,
// and never below 0. A count of 7 with 2 listed shows 2, a count of -1 shows none, and INT_MAX
// with 5000 listed stops at the maximum.
TEST_F(MainSceneTest, TheStripShowsNoMoreEntriesThanTheListHolds)
{
    const struct {
        int appsNum, listed, shown;
    } cases[] = {
        {0, 3, 0},
        {2, 5, 2},
        {7, 2, 2}, // the count from one call, the list from another
        {3, 0, 0},
        {-1, 2, 0},
        {MainScene::kMaxAppEntries, MainScene::kMaxAppEntries, MainScene::kMaxAppEntries},
        {INT_MAX, MainScene::kMaxAppEntries + 1, MainScene::kMaxAppEntries},
        {INT_MAX, 5000, MainScene::kMaxAppEntries},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "AppsNum " << c.appsNum << ", list " << c.listed);
        fillApps(c.appsNum, c.listed);
        MainScene* layer = enterMainMenu();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->appEntryCount(), c.shown);
        // The first index past the shown entries must have no frame, and the number of requests
        // must match, so an entry that is left out does not cost a download either.
        EXPECT_EQ(frame(c.shown), nullptr);
        EXPECT_EQ(h.http().pendingCount(), static_cast<size_t>(c.shown));
        // A narrow content keeps the view's own width; a wide one ends after its last entry.
        const float lastEntryEnd = c.shown > 0 ? 88.0f + 159.0f * static_cast<float>(c.shown - 1) + 88.0f : 0.0f;
        // Four entries end at 88 + 477 + 88 = 653 and keep the view's 720, while five end at 812
        // and widen the content. Without entries the end is taken as 0, so the view's width wins
        // again.
        EXPECT_EQ(layer->getAppList()->getInnerContainerSize().width, std::max(720.0f, lastEntryEnd));

        // Switching the controls off and on has to follow the frames that were built. In the case
        // of 7 announced and 2 listed, going by the announced count would ask for five frames that
        // do not exist.
        layer->buttonDisable();
        layer->buttonEnable();
        expectControls(true);
        h.http().clearRecord();
        // Every request still waiting is failed until none is left, because the harness is shared
        // by all the cases and the next one compares pendingCount() with its own entries only.
        while (h.http().failOldest()) {}
        h.frame();
    }
}

TEST_F(MainSceneTest, TouchingAnAppIconHighlightsItAndOpensItsStorePage)
{
    fillApps(2, 2);
    enterMainMenu();
    engine::Director& director = engine::Director::getInstance();
    // The button's anchor is its middle, so its world position is the centre of the frame and the
    // touch lands well inside it. The touch goes through the director, as a finger's would, and
    // not straight to a callback.
    const engine::Vec2 centre = frame(1)->getWorldPosition();

    // The second of two entries is touched, so the checks show that the highlight and the package
    // name follow the touched index and not simply the first entry.
    ASSERT_TRUE(director.dispatchTouchInDesign(engine::TouchPhase::Began, centre));
    EXPECT_TRUE(highlight(1)->isVisible());
    EXPECT_FALSE(highlight(0)->isVisible());
    director.dispatchTouchInDesign(engine::TouchPhase::Ended, centre);
    EXPECT_FALSE(highlight(1)->isVisible());
    EXPECT_EQ(textArguments(h.activity(), "JniShowAndroidMarket"), std::vector<std::string>{"org.brightleaf.app1"});
    EXPECT_EQ(clicks(h), 1);
}

TEST_F(MainSceneTest, AFingerThatStraysMoreThanThirtyPointsIsAScroll)
{
    // The limit is inclusive and applies to each axis by itself: 30 keeps the highlight and 31
    // loses it. The case of 30 both ways shows this, since the straight distance there is about 42
    // and the highlight still stays.
    const struct {
        float dx, dy;
        bool keepsHighlight;
    } cases[] = {
        {0, 30, true},
        {0, -30, true},
        {0, 31, false},
        {0, -31, false},
        {30, 0, true},
        {-30, 0, true},
        {15, 0, true},
        {30, 30, true},
        // sideways the strip takes the touch for a drag
        {31, 0, false},
        {-31, 0, false},
    };
    fillApps(1, 1);
    enterMainMenu();
    engine::Director& director = engine::Director::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        // The start point is read again for every case, because a sideways drag moves the strip
        // and the frame with it.
        const engine::Vec2 start = frame(0)->getWorldPosition();
        const engine::Vec2 moved(start.x + c.dx, start.y + c.dy);
        ASSERT_TRUE(director.dispatchTouchInDesign(engine::TouchPhase::Began, start));
        director.dispatchTouchInDesign(engine::TouchPhase::Moved, moved);
        EXPECT_EQ(highlight(0)->isVisible(), c.keepsHighlight);
        if (c.dy == 0) {
            // Sideways the press either survives and opens the app's page, or
            // the strip has taken the touch for a scroll.
            h.activity().calls.clear();
            director.dispatchTouchInDesign(engine::TouchPhase::Ended, moved);
            EXPECT_EQ(h.activity().count("JniShowAndroidMarket"), c.keepsHighlight ? 1 : 0);
        } else {
            // The vertical cases are only about the highlight, so the touch is cancelled rather
            // than ended and opens no page. Either way the highlight must be off afterwards, which
            // leaves the next case a clean start.
            director.dispatchTouchInDesign(engine::TouchPhase::Cancelled, moved);
        }
        EXPECT_FALSE(highlight(0)->isVisible());
        h.advance(1); // let a bounced strip settle
    }
}

// An app's name comes from the server: whatever its length it stays in the
// frame under the icon.
TEST_F(MainSceneTest, AppNamesStayInsideTheirFrames)
{
    // Each syllable takes three bytes in UTF-8, so this name is 300000 bytes long, and a cut at an
    // arbitrary byte could split a character.
    std::string hundredThousand;
    for (int i = 0; i < 100000; ++i)
        hundredThousand += "앱";
    // The four names cover one that fits, one that can wrap at its spaces, one with no space to
    // wrap at, and one so long that most of it has to go.
    const std::string names[] = {"앱 0", "초성 퀴즈 플러스 무료 버전 2024", std::string(400, 'W'), hundredThousand};
    fillApps(4, 4);
    // The names have to be changed before the menu is entered, because the labels are built then.
    for (int i = 0; i < 4; ++i)
        AppsInfo::AppsList.at(static_cast<size_t>(i))->AppName = names[i];
    enterMainMenu();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        engine::Label* name = nullptr;
        for (engine::Node* child : frame(i)->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child))
                name = label;
        ASSERT_NE(name, nullptr);
        // The name is a child of the button and the icon is a child of the strip, so their boxes
        // can only be compared in world coordinates.
        const engine::Rect box = name->getWorldBoundingBox();
        const engine::Rect frameBox = frame(i)->getWorldBoundingBox();
        const engine::Rect icon = main()->getAppList()->getChildByTag(1000 + i)->getWorldBoundingBox();
        EXPECT_GE(box.minX(), frameBox.minX());
        EXPECT_LE(box.maxX(), frameBox.maxX());
        EXPECT_LE(box.maxY(), icon.minY() + 2) << "under the icon";
        EXPECT_GE(box.minY(), frameBox.minY());
    }
}

// The multiplayer screens hand the realtime connection on; the main menu is
// where it ends: the server hears the client leave and close, and the game
// forgets the client.
TEST_F(MainSceneTest, EnteringTheMenuLeavesTheRealtimeServerAndForgetsTheConnection)
{
    using Server = nettest::ScriptedWebSocketServer;
    std::vector<Server::Step> script = Server::openSession();
    // The script ends by waiting for the client's close, so waitForEnd() below can succeed only
    // once the menu has really closed the connection.
    script.push_back(Server::Step::await("close 1000"));
    Server server(script);
    // Both addresses lead to the local server, so the test does not depend on which of them the
    // client picks.
    KDSocketIO::setServerAddresses(server.address(), server.address());
    MemberInfo::IsHomeServerON = 0;

    // The delegate only notes that the connection is up; the other callbacks are empty because
    // this test reads the outcome from the server's log.
    struct ConnectFlag : KDSocketIODelegate {
        bool connected = false;
        void onKDSocketI_Connect(engine::SIOClient*) override { connected = true; }
        void onKDSocketI_Message(engine::SIOClient*, const std::string&) override {}
        void onKDSocketI_Close(engine::SIOClient*) override {}
        void onKDSocketI_Error(engine::SIOClient*, const std::string&) override {}
        void onKDSocketI_fireEventToScript(engine::SIOClient*, const std::string&, const std::string&) override {}
    } waitingRoom;
    KDSocketIO* io = KDSocketIO::getInstance();
    io->setDelegate(&waitingRoom);
    io->connect();
    // The connection needs both real time and frames: the sleep gives the socket time and each
    // frame gives the game the chance to deliver the callback. The loop gives up after 5000
    // rounds, at least five seconds, and the assertion after it reports the failure.
    for (int i = 0; i < 5000 && !waitingRoom.connected; ++i) {
        h.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(waitingRoom.connected);
    // The flag is raised by hand so that finding it false after the menu opens shows a change made
    // by the menu.
    io->setIsConnect(true);
    // waitingRoom is a local object, so it is detached before the menu closes the connection and
    // no later callback can reach it.
    io->setDelegate(nullptr);

    enterMainMenu();
    EXPECT_EQ(io->getClient(), nullptr);
    EXPECT_FALSE(io->getIsConnect());
    // The log is read only after the server has finished its script; read earlier, it could still
    // lack the close.
    ASSERT_TRUE(server.waitForEnd());
    const std::vector<std::string> log = server.log();
    ASSERT_GE(log.size(), 3u);
    // The first log entry is skipped and the next two are compared in order, the leave before the
    // close. The size check above keeps begin() + 3 inside the log.
    EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.begin() + 3),
              (std::vector<std::string>{"text 41", "close 1000"}))
        << "a clean leave, then the close";
    KDSocketIO::releaseInstance();
    KDSocketIO::setServerAddresses(KDSocketIO::kDefaultAddressA, KDSocketIO::kDefaultAddressB);
}

TEST_F(MainSceneTest, TheReviewPromptFollowsItsStoredState)
{
    // Only a stored 1 brings up the prompt, and showing it moves the state on to 2, which keeps it
    // from coming back. A stored 0 stays as it is, so entering the menu does not arm the prompt by
    // itself.
    const struct {
        int stored;
        bool prompt;
        int after;
    } cases[] = {
        {0, false, 0},
        {1, true, 2},
        {2, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        storeReviewState(c.stored);
        MainScene* layer = enterMainMenu();
        ASSERT_EQ(layer->getPopup() != nullptr, c.prompt);
        expectControls(!c.prompt);
        // Stored on disk before the prompt shows.
        engine::UserDefault onDisk(h.writablePath() + engine::UserDefault::fileName());
        // The value is read through a second UserDefault made from the file, so a change that was
        // only held in memory by the singleton would not pass.
        EXPECT_EQ(onDisk.getIntegerForKey(kReviewKey, 0), c.after);
        if (c.prompt) {
            EXPECT_EQ(layer->getPopup()->getPopupTag(), MainScene::kReviewPopupTag);
            EXPECT_EQ(layer->getPopup()->getParent(), layer);
            // This is the largest 32-bit integer, so no sibling can be drawn above the prompt.
            EXPECT_EQ(layer->getPopup()->getLocalZOrder(), 2147483647);
        }
    }
    // Shown once in the app's life: the next visit has nothing to show.
    EXPECT_EQ(enterMainMenu()->getPopup(), nullptr);
}

TEST_F(MainSceneTest, ClosingTheReviewPromptEnablesTheScreenAtOnce)
{
    fillApps(1, 1);
    storeReviewState(1);
    MainScene* layer = enterMainMenu();
    ASSERT_NE(layer->getPopup(), nullptr);
    // The callback is called directly and no frame runs before the checks, so the popup must be
    // gone and the controls on by the time it returns.
    layer->getPopup()->leftBtnCallBack(nullptr); // "닫기"
    EXPECT_EQ(layer->getPopup(), nullptr);
    expectControls(true);
    EXPECT_EQ(h.activity().count("JniShowAndroidMarket"), 0);
}

TEST_F(MainSceneTest, WritingAReviewOpensTheStoreAndEnablesTheScreenHalfASecondLater)
{
    fillApps(1, 1);
    // The scripted activity supplies the game's own package name, which differs from the listed
    // app's, so the check below tells the two store pages apart.
    h.activity().strings["JniGetPackageName"] = "org.brightleaf.quiz";
    storeReviewState(1);
    MainScene* layer = enterMainMenu();
    ASSERT_NE(layer->getPopup(), nullptr);
    layer->getPopup()->rightBtnCallBack(nullptr); // "리뷰쓰기"
    EXPECT_EQ(textArguments(h.activity(), "JniShowAndroidMarket"), std::vector<std::string>{"org.brightleaf.quiz"});

    // The two steps enclose the half second: at 0.45 the popup must still stand over disabled
    // controls, and at 0.55 it must be gone.
    h.advance(0.45f);
    EXPECT_NE(layer->getPopup(), nullptr);
    expectControls(false);
    h.advance(0.1f);
    EXPECT_EQ(layer->getPopup(), nullptr);
    expectControls(true);
}

TEST_F(MainSceneTest, WhileMultiplayerIsClosedItsButtonShowsTheNotice)
{
    // The text is set before the menu opens and is what turns the multiplayer button's action from
    // the nickname box into the notice.
    MemberInfo::IsMultiChecking = "서버 점검 중입니다.\n잠시 후 이용해 주세요.";
    fillApps(1, 1);
    MainScene* layer = enterMainMenu();
    EXPECT_TRUE(h.tap(menuItem(1)));

    KDPopup* notice = layer->getPopup();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getPopupTag(), MainScene::kMultiClosedPopupTag);
    expectControls(false);
    EXPECT_EQ(clicks(h), 1);

    notice->doneBtnCallBack(nullptr); // "확인"
    EXPECT_EQ(layer->getPopup(), nullptr);
    expectControls(true);
    EXPECT_EQ(h.layer<MainScene>(MainScene::kTag), layer) << "the player stays on the main menu";
}

// The notice page is opened by the Java side, so unlike the other popups it leaves nothing in the
// scene and the controls are never left switched off.
TEST_F(MainSceneTest, TheNoticeButtonOpensTheNoticePageAndLeavesTheScreenUsable)
{
    fillApps(1, 1);
    MainScene* layer = enterMainMenu();

    EXPECT_TRUE(h.tap(menuItem(2)));
    EXPECT_EQ(h.activity().count("JniShowNoticeWeb"), 1);
    EXPECT_EQ(clicks(h), 1);
    EXPECT_EQ(layer->getPopup(), nullptr);
    expectControls(true);
}

TEST_F(MainSceneTest, MultiplayerOpensTheNicknameBoxOverADisabledMenu)
{
    fillApps(2, 2);
    MainScene* layer = enterMainMenu();
    EXPECT_TRUE(h.tap(menuItem(1)));

    LoginLayer* login = layer->getLoginLayer();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->getParent(), layer);
    EXPECT_EQ(login->getLocalZOrder(), 2147483647);
    EXPECT_EQ(login->getDelegate(), layer);
    // The screen number follows the box, 1002 while it is open and 1001 again after cancelling.
    // The back key is judged by the same state: on the plain menu it asks to exit, here it must
    // not.
    EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 1002);
    expectControls(false);

    // The back key does nothing while the box shows.
    h.back();
    h.frame();
    EXPECT_EQ(layer->getLoginLayer(), login);
    EXPECT_EQ(h.activity().count("JniAppExit"), 0);

    // Cancelling removes the box within the call, so login is not used after this line and the
    // layer is asked instead.
    login->cancelBtn();
    EXPECT_EQ(layer->getLoginLayer(), nullptr);
    EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 1001);
    expectControls(true);
}

TEST_F(MainSceneTest, AnAcceptedNicknameOpensTheWaitingRoom)
{
    fillApps(1, 1);
    MemberInfo::NickName = "홍길동";
    MainScene* layer = enterMainMenu();
    EXPECT_TRUE(h.tap(menuItem(1)));
    ASSERT_NE(layer->getLoginLayer(), nullptr);
    // The box is confirmed through its callback with the name already in MemberInfo. The frame
    // after it carries out the scene change, and the menu's tag must then find nothing.
    layer->getLoginLayer()->enterBtnCallBack(nullptr);
    h.frame();

    EXPECT_NE(h.runningScene()->getChildByTag(kTagMultiWaitingScene), nullptr);
    EXPECT_EQ(h.layer<MainScene>(MainScene::kTag), nullptr);
}

TEST_F(MainSceneTest, SinglePlayerOpensTheStageSelectionAndDropsTheIconDownloads)
{
    fillApps(2, 2);
    enterMainMenu();
    EXPECT_TRUE(h.tap(menuItem(0)));
    h.frame();
    EXPECT_NE(h.runningScene()->getChildByTag(kTagStageScene), nullptr);
    EXPECT_EQ(h.layer<MainScene>(MainScene::kTag), nullptr);
    EXPECT_EQ(clicks(h), 1);

    // The icons' replies arrive after the menu is gone and reach nobody.
    ASSERT_TRUE(h.reply("icon_0.png", picture_fixtures::pngBytes(8, 8)));
    // Both replies must still find a waiting request, which shows that they were really delivered.
    // The missing files then show that the downloads had been let go and did not write to disk.
    ASSERT_TRUE(h.reply("icon_1.png", picture_fixtures::pngBytes(8, 8)));
    EXPECT_FALSE(std::filesystem::exists(h.writablePath() + "icon_0.png"));
    EXPECT_FALSE(std::filesystem::exists(h.writablePath() + "icon_1.png"));
}

TEST_F(MainSceneTest, APopupOverTheScreenKeepsTheAppStripFromOpeningStorePages)
{
    fillApps(1, 1);
    storeReviewState(1);
    enterMainMenu();
    // The result of the tap is ignored on purpose, since the popup may or may not take the touch;
    // what counts is that no store page opens.
    h.tap(frame(0));
    EXPECT_EQ(h.activity().count("JniShowAndroidMarket"), 0);
}

// The flag belongs to the run and not to a scene: the first menu raises it and the second must
// leave it raised, which is how later menus know to skip the start popups.
TEST_F(MainSceneTest, TheFirstMenuOfARunMarksTheStartPopupsShown)
{
    EXPECT_FALSE(KDEnvironment::getInstance()->startPopupsShown);
    enterMainMenu();
    EXPECT_TRUE(KDEnvironment::getInstance()->startPopupsShown);
    enterMainMenu();
    EXPECT_TRUE(KDEnvironment::getInstance()->startPopupsShown);
}

TEST_F(MainSceneTest, TheBackKeyAsksTheJavaActivityToExit)
{
    enterMainMenu();
    h.back();
    EXPECT_EQ(h.activity().count("JniAppExit"), 1);
}

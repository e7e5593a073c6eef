/*
 * Builds the main menu and sends the player on to the stages, the multiplayer waiting room or
 * pages outside the game. init() lays out the screen and may open the start popups over it;
 * onEnter() ends the realtime connection and may add the review prompt. Opening an overlay
 * disables the menu's controls, and the overlay's callback drops the pointer to it, then either
 * enables them again or leaves the scene. The app strip's parts are found again by tag, built from
 * an entry's index, so m_appEntryCount bounds the loops and lookups over them.
 */
#include "start/MainScene.h"

#include "app/KDEnvironment.h"
#include "app/KDLabelFit.h"
#include "app/KDSceneParts.h"
#include "app/KDUtils.h"
#include "net/AppsInfo.h"
#include "multi/KDSocketIO.h"
#include "multi/MultiWaitingScene.h"
#include "net/MemberInfo.h"
#include "single/StageScene.h"
#include "start/LoginLayer.h"
#include "start/Start.h"
#include "widgets/KDPopup.h"
#include "widgets/KDSpriteImageDown.h"

#include "engine/scene/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/CompositeActions.h"
#include "engine/scene/actions/InstantActions.h"
#include "engine/scene/actions/IntervalActions.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"
#include "engine/scene/ui/ScrollView.h"
#include "engine/services/UserDefault.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const char* const kClickSound = "sounds/sound_btn_click.mp3";
const char* const kReviewKey = "UDKey_MainPopup_REVIEW";
// No sibling can have a higher order, so the overlays stay above the menu's own children, which
// are added without one.
constexpr int kModalZOrder = INT_MAX;

// The app strip.
constexpr float kAppListY = 126;
constexpr float kAppListHeight = 230;
constexpr float kFirstEntryX = 88;
// Entry centres lie at x 88, 247, 406 and so on; frames 144 wide leave a gap of 15 between them.
constexpr float kEntryStep = 159;
constexpr float kEntryY = 97;
constexpr float kIconSize = 96;
// Lifts the icon's centre to 97 + 31 = 128, so a 96 high icon covers 80 to 176 of the strip's 230.
constexpr float kIconRaise = 31;
// Half the icon frame and the margin after the last entry.
constexpr float kListEndPadding = 72 + 16;
// An app's name stays under its icon, above the frame's lower edge.
constexpr float kAppNameFontSize = 17;
// The name hangs down from y 65 inside the frame, so a text of the full 58 ends 7 above the
// frame's lower edge.
const engine::Size kAppNameArea(120, 58);
constexpr float kAppNameMinFontSize = 13;

} // namespace

engine::Scene* MainScene::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    MainScene* layer = MainScene::create();
    // If the layer could not be made, the caller still gets the scene, only empty.
    if (scene && layer)
        scene->addChild(layer, 0, kTag);
    return scene;
}

MainScene* MainScene::create()
{
    auto* layer = new MainScene();
    return engine::finishCreate(layer, layer->init());
}

MainScene::MainScene()
{
    // Set before init(), because init() may open the start popups, which put their own screen
    // codes here; onStartClose() sets this one again.
    KDEnvironment::getInstance()->setCurSceneScreen(kScreenCode);
}

MainScene::~MainScene()
{
    // Gives back the reference showPopup() took, for a popup still remembered when the menu goes.
    if (m_popup)
        m_popup->release();
}

// --- Layout ---

bool MainScene::init()
{
    if (!KDMainLayer::init())
        return false;
    setClassName("MainScene");
    const float W = m_winWidth;
    const float H = m_winHeight;

    auto* background = engine::Sprite::create("images/main/main_bg.png");
    background->setPosition(W / 2, H / 2);
    addChild(background);

    auto* single = engine::MenuItemImage::create("images/main/main_start_btn_n.png", "images/main/main_start_btn_s.png",
                                                 [this](engine::Ref* sender) { startBtnCallBack(sender); });
    // Both start buttons are placed by their bottom centre so that they meet around the middle:
    // this one ends at W / 2 - 2 and the other begins at W / 2 + 2, a gap of 4.
    single->setAnchorPoint(engine::Vec2(0.5f, 0));
    single->setPosition(W / 2 - single->getContentSize().width / 2 - 2, 374);

    auto* multi =
        engine::MenuItemImage::create("images/main/main_start_btn2_n.png", "images/main/main_start_btn2_s.png",
                                      [this](engine::Ref* sender) { startBtnCallBack2(sender); });
    multi->setAnchorPoint(engine::Vec2(0.5f, 0));
    multi->setPosition(W / 2 + multi->getContentSize().width / 2 + 2, 374);

    auto* notice =
        engine::MenuItemImage::create("images/main/main_notice_btn_n.png", "images/main/main_notice_btn_s.png",
                                      [this](engine::Ref* sender) { noticeBtnCallBack(sender); });
    notice->setAnchorPoint(engine::Vec2(0, 1));
    notice->setPosition(10, H - 10);

    m_menu = engine::Menu::create({single, multi, notice});
    // With the menu at the origin, its items' positions are plain coordinates of this layer.
    m_menu->setPosition(0, 0);
    addChild(m_menu);

    // The strip's backdrop is a narrow picture stretched to the window's width.
    auto* appsBackground = engine::Sprite::create("images/main/main_apps_bg.png");
    appsBackground->setAnchorPoint(engine::Vec2(0.5f, 0));
    appsBackground->setPosition(W / 2, kAppListY);
    // A picture without width would make the scale a division by zero, so it keeps its own.
    if (appsBackground->getContentSize().width > 0)
        appsBackground->setScaleX(W / appsBackground->getContentSize().width);
    addChild(appsBackground);

    auto* appsTitle = engine::Sprite::create("images/main/main_apps_title.png");
    appsTitle->setAnchorPoint(engine::Vec2(0, 0));
    appsTitle->setPosition(14, 316);
    addChild(appsTitle);

    auto* band = engine::LayerColor::create(engine::Color4B(183, 183, 183, 255), W, kAppListY);
    band->setPosition(0, 0);
    addChild(band);

    buildAppList();

    KDEnvironment* environment = KDEnvironment::getInstance();
    // The flag lives in the environment, not in this layer, so a menu built again later does not
    // repeat the popups. This step follows the building of the menu and the strip because
    // buttonDisable() uses both without a null check.
    if (!environment->startPopupsShown) {
        environment->startPopupsShown = true;
        openStartPopups();
    }
    return true;
}

void MainScene::openStartPopups()
{
    // Disabled before start(), which may call onStartClose() before it returns; disabling after
    // that would leave the menu dead with no popup left to wake it.
    buttonDisable();
    Start* start = Start::create();
    start->setDelegate(this);
    // Remembered before start() for the same reason: set afterwards, it would overwrite the null
    // from onStartClose() with a node that has already left.
    m_start = start;
    // Added before it starts: with nothing to show it closes at once, and a
    // node that closed before it had a parent would stay behind.
    addChild(start, kModalZOrder);
    start->start();
}

void MainScene::buildAppList()
{
    m_appList = engine::ScrollView::create();
    m_appList->setDirection(engine::ScrollDirection::Horizontal);
    m_appList->setContentSize(engine::Size(m_winWidth, kAppListHeight));
    // A provisional width; the real one is set below, once the entries' positions are known.
    m_appList->setInnerContainerSize(engine::Size(1000, kAppListHeight));
    m_appList->setScrollBarWidth(4);
    m_appList->setScrollBarPositionFromCorner(engine::Vec2(2, 2));
    m_appList->setScrollBarColor(engine::Color3B::white());
    m_appList->setScrollBarOpacity(200);
    m_appList->setBounceEnabled(true);
    // A press on an app survives a wobble of up to kTouchSlop; only beyond it
    // does the strip take the touch for a scroll.
    m_appList->setDragThreshold(kTouchSlop);
    m_appList->setPosition(0, kAppListY);
    addChild(m_appList);

    // The count and the list come from two server calls; a count larger than
    // the list shows what the list holds.
    const int listed = static_cast<int>(std::min<size_t>(AppsInfo::AppsList.size(), kMaxAppEntries));
    // With 55 apps in the list, listed is 50: an AppsNum of 8 gives 8 entries, 60 gives 50, and a
    // negative one gives none.
    m_appEntryCount = std::clamp(AppsInfo::AppsNum, 0, listed);

    for (int i = 0; i < m_appEntryCount; ++i) {
        AppsInfoItem* item = AppsInfo::AppsList.at(static_cast<size_t>(i));
        // The positions are written into the shared list items, and both the width below and
        // addAppEntry() read them from there, so this loop has to run first.
        item->IconX = static_cast<int>(kFirstEntryX + kEntryStep * static_cast<float>(i));
        item->IconY = static_cast<int>(kEntryY);
    }
    // Three entries put the last centre at 406, which makes the strip 406 + 88 = 494 wide.
    const float width = m_appEntryCount > 0
        ? AppsInfo::AppsList.at(static_cast<size_t>(m_appEntryCount - 1))->IconX + kListEndPadding
        : 0;
    m_appList->setInnerContainerSize(engine::Size(width, kAppListHeight));

    for (int i = 0; i < m_appEntryCount; ++i)
        addAppEntry(i);
}

void MainScene::addAppEntry(int index)
{
    const AppsInfoItem* item = AppsInfo::AppsList.at(static_cast<size_t>(index));
    const engine::Vec2 position(static_cast<float>(item->IconX), static_cast<float>(item->IconY));

    const char* const frameImage = "images/main/main_apps_icon_bg_n.png";
    // The same picture is given for all three images, so a press shows through the separate
    // highlight sprite.
    auto* frame = engine::Button::create(frameImage, frameImage, frameImage);
    frame->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    frame->setPosition(position);
    // touchEvent() gets the app back from this tag, and the enabling methods use it to find the
    // frames.
    frame->setTag(index);
    frame->addTouchEventListener(
        [this](engine::Ref* sender, engine::Button::TouchEventType phase) { touchEvent(sender, phase); });
    m_appList->addChild(frame);

    const float frameWidth = frame->getContentSize().width;
    auto* name = engine::Label::createWithSystemFont("", "", kAppNameFontSize, engine::Size(kAppNameArea.width, 0),
                                                     engine::TextHAlignment::Left, engine::TextVAlignment::Top);
    KDLabelFit::setTextWithin(name, item->AppName, kAppNameArea, kAppNameFontSize, kAppNameMinFontSize);
    name->setTextColor(engine::Color4B(0, 0, 0, 255));
    name->setAnchorPoint(engine::Vec2(0.5f, 1));
    name->setPosition(frameWidth / 2, 65);
    frame->addChild(name);

    auto* downMark = engine::Sprite::create("images/main/main_apps_down.png");
    downMark->setAnchorPoint(engine::Vec2(1, 0));
    downMark->setPosition(frameWidth - 6, 6);
    frame->addChild(downMark);

    auto* icon = KDSpriteImageDown::create(item->AppIconUrl, kIconSize, kIconSize);
    icon->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    icon->setPosition(position.x, position.y + kIconRaise);
    // The icon is a child of the strip, not of the frame, because stopIconDownloads() searches the
    // strip's direct children for this tag.
    icon->setTag(kIconTagBase + index);
    m_appList->addChild(icon);

    auto* highlight = engine::Sprite::create("images/main/main_apps_icon_bg_s.png");
    highlight->setPosition(position);
    highlight->setTag(kHighlightTagBase + index);
    highlight->setVisible(false);
    m_appList->addChild(highlight);
}

void MainScene::onEnter()
{
    KDMainLayer::onEnter();
    // The multiplayer screens leave the realtime connection open; the menu
    // is where it ends.
    KDSocketIO* socket = KDSocketIO::getInstance();
    socket->disconnect();
    socket->release();
    showReview();
}

// --- Buttons ---

void MainScene::startBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    stopIconDownloads();
    engine::Director::getInstance().replaceScene(StageScene::createScene(kStageEntryCode));
}

void MainScene::startBtnCallBack2(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    // Both ways on from here put an overlay up. The closed message and a cancelled login enable
    // the menu again; a successful login leaves the scene instead.
    buttonDisable();
    // The string is flag and message in one: any text in it bars multiplayer and is what the
    // player reads.
    if (!MemberInfo::IsMultiChecking.empty()) {
        forgetPopup();
        KDPopup* popup = KDPopup::create();
        popup->show("공지", MemberInfo::IsMultiChecking, "확인", this, kMultiClosedPopupTag);
        showPopup(popup);
        return;
    }
    // A box still remembered is taken away first, so that at most one lies over the menu.
    if (m_loginLayer) {
        m_loginLayer->removeFromParent();
        m_loginLayer = nullptr;
    }
    LoginLayer* login = LoginLayer::create();
    login->setDelegate(this);
    m_loginLayer = login;
    addChild(login, kModalZOrder);
}

void MainScene::noticeBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    KDEnvironment::JniShowNoticeWeb();
}

void MainScene::stopIconDownloads()
{
    // Looks the icons up through the strip, so it has to run while the menu is still in place;
    // both exits call it just before replacing the scene.
    for (int i = 0; i < m_appEntryCount; ++i) {
        if (auto* icon = dynamic_cast<KDSpriteImageDown*>(m_appList->getChildByTag(kIconTagBase + i)))
            icon->stopResponseCallBack();
    }
}

// --- The app strip's touches ---

void MainScene::touchEvent(engine::Ref* sender, engine::Button::TouchEventType phase)
{
    auto* frame = dynamic_cast<engine::Button*>(sender);
    if (!frame)
        return;
    const int index = frame->getTag();
    // The tag becomes an index into AppsList below, so anything outside the built entries stops
    // here.
    if (index < 0 || index >= m_appEntryCount)
        return;
    engine::Node* highlight = m_appList->getChildByTag(kHighlightTagBase + index);
    if (!highlight)
        return;

    switch (phase) {
    case engine::Button::TouchEventType::Began:
        highlight->setVisible(true);
        break;
    case engine::Button::TouchEventType::Moved: {
        // A finger that wanders off is scrolling the strip, not choosing an app.
        const engine::Vec2 start = frame->getTouchBeganPosition();
        const engine::Vec2 now = frame->getTouchMovePosition();
        // The axes are judged separately: a move of 25 both across and up keeps the highlight, a
        // move of 31 along one axis drops it. Once hidden, it stays so until the next touch
        // begins.
        if (highlight->isVisible()
            && (std::fabs(now.x - start.x) > kTouchSlop || std::fabs(now.y - start.y) > kTouchSlop))
            highlight->setVisible(false);
        break;
    }
    case engine::Button::TouchEventType::Ended:
        KDUtils::playEffect(kClickSound);
        highlight->setVisible(false);
        KDEnvironment::JniShowAndroidMarket(AppsInfo::AppsList.at(static_cast<size_t>(index))->PackageName.c_str());
        break;
    case engine::Button::TouchEventType::Cancelled:
        highlight->setVisible(false);
        break;
    }
}

// --- Popups and overlays ---

void MainScene::showReview()
{
    engine::UserDefault& settings = engine::UserDefault::getInstance();
    // Only a stored 1 brings the prompt; the default 0 and the 2 written below both end here.
    if (settings.getIntegerForKey(kReviewKey, 0) != 1)
        return;
    // Stored before the prompt shows, so that killing the app meanwhile does
    // not bring it back.
    settings.setIntegerForKey(kReviewKey, 2);
    settings.flush();

    buttonDisable();
    forgetPopup();
    KDPopup* popup = KDPopup::create();
    popup->show("알림", "재미있으셨나요?\n좋은 리뷰 부탁드립니다!\n더 좋은 게임으로 찾아뵙겠습니다!", "닫기",
                "리뷰쓰기", this, kReviewPopupTag);
    showPopup(popup);
}

void MainScene::showPopup(KDPopup* popup)
{
    // This reference is returned by forgetPopup() or the destructor. m_popup is overwritten next,
    // so callers run forgetPopup() first or the earlier popup's reference would be lost.
    popup->retain();
    m_popup = popup;
    addChild(popup, kModalZOrder);
}

void MainScene::forgetPopup()
{
    KDPopup* popup = m_popup;
    if (!popup)
        return;
    // Cleared before the removal, so a second call finds nothing to do. The local pointer stays
    // usable until the release at the end, even if the popup has already left its parent.
    m_popup = nullptr;
    if (popup->getParent())
        popup->removeFromParent();
    popup->release();
}

void MainScene::removePopup()
{
    // Works without a popup too: then it only enables the menu.
    forgetPopup();
    buttonEnable();
}

void MainScene::onKDPopupOk(int tag)
{
    if (tag != kReviewPopupTag)
        return;
    // The menu stays disabled for another half second while the store page is being opened;
    // removePopup() then ends both the popup and the wait.
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.5f), engine::CallFunc::create([this] { removePopup(); })}));
    KDEnvironment::JniShowAndroidMarket(KDEnvironment::getInstance()->getPackageName().c_str());
}

void MainScene::onKDPopupCancel(int tag)
{
    if (tag == kReviewPopupTag)
        removePopup();
}

void MainScene::onKDPopupDone(int tag)
{
    // The multiplayer message is answered here, the review prompt in the two methods above; each
    // ignores the other's tag.
    if (tag == kMultiClosedPopupTag)
        removePopup();
}

void MainScene::onStartFullADSClose()
{
    // Comes before onStartClose(), and the recommended app may still follow, so the menu stays
    // disabled and m_start stays set.
    KDEnvironment::JniShowAdBanner(true);
}

void MainScene::onStartClose()
{
    // Start calls this while it is still a child and removes itself right after, so only the
    // pointer is dropped here.
    m_start = nullptr;
    buttonEnable();
    KDEnvironment::getInstance()->setCurSceneScreen(kScreenCode);
}

void MainScene::onLoginLayerSuccess()
{
    // The controls stay disabled, since the scene is replaced at once.
    m_loginLayer = nullptr;
    enterWaitingRoom();
}

void MainScene::enterWaitingRoom()
{
    stopIconDownloads();
    engine::Director::getInstance().replaceScene(MultiWaitingScene::createScene());
}

void MainScene::onLoginLayerCancel()
{
    m_loginLayer = nullptr;
    buttonEnable();
    KDEnvironment::getInstance()->setCurSceneScreen(kScreenCode);
}

// --- Enabling ---

void MainScene::buttonEnable()
{
    m_appList->setTouchEnabled(true);
    m_menu->setEnabled(true);
    for (int i = 0; i < m_appEntryCount; ++i) {
        // Switching the strip's own touch does not cover the frames, which are buttons themselves,
        // so they are switched one by one. Their tags, 0 to 49 at most, stay clear of the icons'
        // 1000 and up.
        if (auto* frame = dynamic_cast<engine::Button*>(m_appList->getChildByTag(i)))
            frame->setEnabled(true);
    }
}

void MainScene::buttonDisable()
{
    m_appList->setTouchEnabled(false);
    m_menu->setEnabled(false);
    for (int i = 0; i < m_appEntryCount; ++i) {
        if (auto* frame = dynamic_cast<engine::Button*>(m_appList->getChildByTag(i)))
            frame->setEnabled(false);
    }
}

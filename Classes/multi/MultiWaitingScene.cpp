// The waiting room: layout, entering and leaving, the lobby events and the
// chat, random matching, the match board with its countdown, and the end of
// the connection. The friend invitations are in MultiWaitingSceneInvite.cpp.
#include "multi/MultiWaitingScene.h"

#include "app/KDBase64.h"
#include "app/KDLabelFit.h"
#include "app/KDEnvironment.h"
#include "app/KDSceneParts.h"
#include "app/KDUtils.h"
#include "coins/InAppLayer.h"
#include "coins/OfferLayer.h"
#include "multi/FriendInviteLayer.h"
#include "multi/KDSocketIO.h"
#include "multi/MultiGameScene.h"
#include "net/MemberInfo.h"
#include "net/MultiGameInfo.h"
#include "net/ReplyFields.h"
#include "start/MainScene.h"
#include "widgets/KDPopup.h"

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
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

#include <json/json.h>

#include <algorithm>
#include <cstdio>

using namespace KDSceneParts;

namespace {

constexpr int kScreenCode = 6001;
constexpr int kMatchShownScreenCode = 6006;
// Settings key behind the store review request. onEnter writes 1 only while the stored value is 0,
// so any other value already there is left alone.
constexpr const char* kReviewKey = "UDKey_MainPopup_REVIEW";
constexpr const char* kServerClosedMessage = "서버와의 연결이 끊어졌습니다.\n메인으로 이동합니다.";
constexpr const char* kTimeOutMessage = "제한시간 초과로 게임연결이 해제되었습니다.\n다시 접속해주세요.";
// Text between the parts of a chat line. senderOf splits on it and takes the first part as the
// writer's name, so the operator colours and the scroll to the player's own line both depend on
// it.
constexpr const char* kChatSeparators = " : ";
// The widest a player's name may be drawn on the match board's name column.
constexpr float kBoardNameWidth = 176;
constexpr float kBoardScoreWidth = 150;

const engine::Color4B kBlack(0, 0, 0, 255);
const engine::Color4B kWhite(255, 255, 255, 255);
const engine::Color4B kGrey(128, 128, 128, 255);
const engine::Color4B kRed(255, 0, 0, 255);

// The name lives in a function-local static and is returned by reference, so
// setAdministratorNicknames can overwrite it in place. The new value holds for the whole process,
// not just for one visit to the room.
std::string& administratorA()
{
    static std::string name = "하늘고래";
    return name;
}

std::string& administratorB()
{
    static std::string name = "달빛곰";
    return name;
}

// Fills a pattern that must contain exactly one %s. The first snprintf only measures: "%s!" with
// "ab" gives 3, so the string gets 3 bytes and the second call may write 4, the last being the
// terminator that std::string already reserves. A negative result from the measuring call leaves
// an empty string.
std::string formatted(const char* pattern, const std::string& text)
{
    const int size = std::snprintf(nullptr, 0, pattern, text.c_str());
    std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
    std::snprintf(out.data(), out.size() + 1, pattern, text.c_str());
    return out;
}

std::string countText(int count)
{
    return "대기인원 : " + KDUtils::to_string(count);
}

// Returns the first part of a chat line, or an empty string when the split yields nothing, so
// callers can compare the result without checking for an empty list.
std::string senderOf(const std::string& line)
{
    std::vector<std::string> parts = KDUtils::Split(line, kChatSeparators);
    return parts.empty() ? std::string() : parts.front();
}

engine::Label* createGameLabel(const std::string& text, float size, engine::TextHAlignment hAlign,
                               engine::TextVAlignment vAlign, engine::Color4B color)
{
    engine::Label* label = engine::Label::create(text, kGameFont, size, engine::Size(), hAlign, vAlign);
    label->setTextColor(color);
    return label;
}

std::string waitingRoomPayload()
{
    // The member id proves that the nickname is this device's own.
    Json::Value payload;
    payload["i"] = KDBase64::getInstance()->Base64Encode(KDEnvironment::getInstance()->getMemberID());
    payload["n"] = MemberInfo::NickName;
    payload["s"] = MemberInfo::MyScore;
    return KDSocketIO::payloadText(payload);
}

// Unlike the payload for entering the room, this one carries no member id, only the nickname and
// the score.
std::string matchingPayload()
{
    Json::Value payload;
    payload["n"] = MemberInfo::NickName;
    payload["s"] = MemberInfo::MyScore;
    return KDSocketIO::payloadText(payload);
}

} // namespace

// Affects later "tP" events only, since the names are compared at the moment such an event
// arrives.
void MultiWaitingScene::setAdministratorNicknames(const std::string& first, const std::string& second)
{
    administratorA() = first;
    administratorB() = second;
}

engine::Scene* MultiWaitingScene::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    MultiWaitingScene* layer = MultiWaitingScene::create();
    // If the layer could not be made, the scene is still returned, only empty. Callers can look
    // the layer up by kTag.
    if (scene && layer)
        scene->addChild(layer, 0, kTag);
    return scene;
}

MultiWaitingScene* MultiWaitingScene::create()
{
    auto* layer = new MultiWaitingScene();
    return engine::finishCreate(layer, layer->init());
}

// Each new room starts outside a friend match. showMatchingScreen later reads IsPVP to choose
// between two and four rows, so a value left from an earlier game must not survive into this
// visit.
MultiWaitingScene::MultiWaitingScene()
{
    MultiGameInfo::IsPVP = false;
    KDEnvironment::getInstance()->setCurSceneScreen(kScreenCode);
}

MultiWaitingScene::~MultiWaitingScene()
{
    // The edit box got `this` as its delegate in buildChat, and so did the invitation layer
    // elsewhere. Both pointers are cleared first so that neither object can call back into a
    // destroyed room. They are still null if the base init failed, hence the checks.
    if (m_chatEditBox)
        m_chatEditBox->setDelegate(nullptr);
    if (m_friendInviteLayer) {
        m_friendInviteLayer->setDelegate(nullptr);
        m_friendInviteLayer->engine::Ref::release();
    }
    if (m_popup)
        m_popup->engine::Ref::release();
    // The game scene takes the connection over before this room goes; if
    // nobody did, the connection must not report to a room that is gone.
    KDSocketIO::forgetDelegate(this);
}

// --- Layout ---

bool MultiWaitingScene::init()
{
    // The widgets are built only after the base succeeds. The build order matters at the end:
    // switchChatOff touches the chat view, the edit box and the send button, so buildMenu and
    // buildChat must have run before it.
    if (!KDMainLayer::init())
        return false;
    setClassName("MultiWaitingScene");
    const float W = m_winWidth;
    const float H = m_winHeight;

    m_connectingSpinner = createProgressSprite(W, H);
    addChild(m_connectingSpinner, kTopMostZOrder);

    engine::Sprite* background = engine::Sprite::create("images/multi/multi_wait_bg.png");
    background->setPosition(W / 2, H / 2);
    addChild(background);

    buildTopBar();
    buildMenu();
    buildChat();
    buildProfile();
    buildMatchingPanel();
    buildMatchingOverlay();
    if (MemberInfo::IsWaitChattingON == 0)
        switchChatOff();
    return true;
}

void MultiWaitingScene::buildTopBar()
{
    m_coinLabel =
        createGameLabel(coinText(), 39, engine::TextHAlignment::Right, engine::TextVAlignment::Center, kWhite);
    // Anchored at its right edge, so a longer amount grows to the left. The edge stays at W/2 -
    // 30, which is 22 units short of the shop button that begins at W/2 - 8.
    m_coinLabel->setAnchorPoint(engine::Vec2(1, 0.5f));
    m_coinLabel->setPosition(m_winWidth / 2 - 30, m_winHeight - 38);
    addChild(m_coinLabel);
}

void MultiWaitingScene::buildMenu()
{
    const float W = m_winWidth;
    const float H = m_winHeight;
    auto button = [](const char* normal, const char* selected, engine::MenuItem::Callback callback, engine::Vec2 anchor,
                     float x, float y) {
        auto* item = engine::MenuItemImage::create(normal, selected, std::move(callback));
        item->setAnchorPoint(anchor);
        item->setPosition(x, y);
        return item;
    };
    m_shopButton = button(
        "images/multi/multi_inapp_btn_n.png", "images/multi/multi_inapp_btn_s.png",
        [this](engine::Ref* s) { inAppBtnCallBack(s); }, engine::Vec2(0, 1), W / 2 - 8, H - 6);
    // Placed from the shop button's position and width plus a gap of 7, so the shop button must be
    // created and positioned first.
    m_freeButton = button(
        "images/multi/multi_free_btn_n.png", "images/multi/multi_free_btn_s.png",
        [this](engine::Ref* s) { freeBtnCallBack(s); }, engine::Vec2(0, 1),
        m_shopButton->getPositionX() + m_shopButton->getContentSize().width + 7, m_shopButton->getPositionY());
    m_sendButton = button(
        "images/multi/multi_wait_send_n.png", "images/multi/multi_wait_send_s.png",
        [this](engine::Ref* s) { sendBtnCallBack(s); }, engine::Vec2(0, 0), 559, 833);
    m_startButton = button(
        "images/multi/multi_wait_start_n.png", "images/multi/multi_wait_start_s.png",
        [this](engine::Ref* s) { gameStartBtnCallBack(s); }, engine::Vec2(0.5f, 0), W / 2, 171);
    m_cancelButton = button(
        "images/multi/multi_wait_cancel_n.png", "images/multi/multi_wait_cancel_s.png",
        [this](engine::Ref* s) { gameCancelBtnCallBack(s); }, engine::Vec2(0.5f, 0), W / 2, 345);
    // Start and cancel are never meant to show together. showMatchingControls and
    // showStartControls swap them along with the matching panel.
    m_cancelButton->setVisible(false);
    m_inviteButton = button(
        "images/multi/multi_wait_invi_n.png", "images/multi/multi_wait_invi_s.png",
        [this](engine::Ref* s) { friendInviBtnCallBack(s); }, engine::Vec2(0, 0), 566, 760);

    m_menu =
        engine::Menu::create({m_shopButton, m_freeButton, m_sendButton, m_startButton, m_cancelButton, m_inviteButton});
    // With the menu at the origin, the item positions above are plain coordinates of this layer.
    m_menu->setPosition(0, 0);
    addChild(m_menu, 1);
}

void MultiWaitingScene::buildChat()
{
    m_chatView = engine::ScrollView::create();
    // The log receives the view it will fill, so the view must exist first. From here on, lines go
    // in through addChatMessage, which also checks whether the chat is switched off.
    m_chatLog = std::make_unique<MultiChatLog>(m_chatView, kMaxChatLines, kChatLineHeight);
    m_chatView->setContentSize(engine::Size(700, 280));
    m_chatView->setAnchorPoint(engine::Vec2(0, 0));
    m_chatView->setPosition(7, 917);
    m_chatView->setDirection(engine::ScrollDirection::Vertical);
    m_chatView->setScrollBarWidth(4);
    m_chatView->setScrollBarPositionFromCorner(engine::Vec2(2, 2));
    m_chatView->setScrollBarColor({0, 0, 0});
    m_chatView->setScrollBarOpacity(200);
    m_chatView->setBounceEnabled(true);
    m_chatView->setInnerContainerSize(engine::Size(700, 280));
    addChild(m_chatView);

    m_chatEditBox = engine::EditBox::create(engine::Size(537, 66), "images/multi/multi_editbox_bg.png");
    m_chatEditBox->setAnchorPoint(engine::Vec2(0, 0));
    m_chatEditBox->setPosition(14, 838);
    m_chatEditBox->setFont(kGameFont, 32);
    m_chatEditBox->setFontColor(engine::Color3B(255, 255, 255));
    m_chatEditBox->setPlaceHolder("메세지를 입력해 주세요...");
    m_chatEditBox->setPlaceholderFont(kGameFont, 30);
    m_chatEditBox->setPlaceholderFontColor(kGrey);
    m_chatEditBox->setMaxLength(kChatMaxLength);
    m_chatEditBox->setInputMode(engine::EditBoxInputMode::SingleLine);
    m_chatEditBox->setInputFlag(engine::EditBoxInputFlag::Sensitive);
    m_chatEditBox->setReturnType(engine::EditBoxReturnType::Done);
    m_chatEditBox->setDelegate(this);
    addChild(m_chatEditBox);

    m_waitingCountLabel =
        createGameLabel(countText(0), 30, engine::TextHAlignment::Right, engine::TextVAlignment::Center, kGrey);
    m_waitingCountLabel->setOpacity(210);
    m_waitingCountLabel->setPosition(610, 1164);
    addChild(m_waitingCountLabel, 1);
}

void MultiWaitingScene::buildProfile()
{
    engine::Label* nickname =
        createGameLabel(MemberInfo::NickName, 30, engine::TextHAlignment::Left, engine::TextVAlignment::Bottom, kBlack);
    nickname->setAnchorPoint(engine::Vec2(0, 0.5f));
    nickname->setPosition(296, 479);
    addChild(nickname);

    engine::Label* score = createGameLabel(KDUtils::to_string(MemberInfo::MyScore), 30, engine::TextHAlignment::Left,
                                           engine::TextVAlignment::Bottom, kBlack);
    score->setAnchorPoint(engine::Vec2(0, 0.5f));
    score->setPosition(296, 411);
    addChild(score);
}

void MultiWaitingScene::buildMatchingPanel()
{
    m_matchingPanel = engine::Sprite::create("images/multi/multi_wait_start_bg.png");
    m_matchingPanel->setAnchorPoint(engine::Vec2(0.5f, 0));
    m_matchingPanel->setPosition(m_winWidth / 2, 334);
    m_matchingPanel->setVisible(false);
    addChild(m_matchingPanel);
    const engine::Size panelSize = m_matchingPanel->getContentSize();

    m_panelLabel = createGameLabel("매칭중", 38, engine::TextHAlignment::Right, engine::TextVAlignment::Center, kBlack);
    m_panelLabel->setAnchorPoint(engine::Vec2(0.5f, 0));
    m_panelLabel->setPosition(panelSize.width / 2, 169);
    m_matchingPanel->addChild(m_panelLabel, 1, kPanelLabelTag);

    engine::Sprite* wheel = engine::Sprite::create("images/multi/multi_wait_start_progress.png");
    wheel->setPosition(panelSize.width / 2, 125);
    // Turns 300 degrees each second without end, so a full turn takes 1.2 seconds. The action
    // starts at once, even though the panel stays hidden until a match is requested.
    wheel->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 300.0f)));
    m_matchingPanel->addChild(wheel);
}

void MultiWaitingScene::buildMatchingOverlay()
{
    // Drawn at order 100, above the menu at order 1 and below the layers opened at kOverlayZOrder.
    // Its visibility doubles as the mark that a match has been announced, which onLobbyEvent
    // checks before it handles another "md".
    m_matchingOverlay = engine::LayerColor::create(engine::Color4B(0, 0, 0, 190), m_winWidth, m_winHeight);
    m_matchingOverlay->setPosition(0, 0);
    m_matchingOverlay->setVisible(false);
    addChild(m_matchingOverlay, 100);

    m_matchBoard = engine::Sprite::create("images/multi/multi_wait_matching_bg1.png");
    m_matchBoard->setPosition(m_winWidth / 2, m_winHeight / 2);
    m_matchingOverlay->addChild(m_matchBoard);

    // The text "3" is the countdown's first step. runCountdown only sets "2", "1" and "0", so this
    // starting text must stay in line with it.
    m_countdownLabel = createGameLabel("3", 50, engine::TextHAlignment::Center, engine::TextVAlignment::Center, kRed);
    m_countdownLabel->setAnchorPoint(engine::Vec2(0.5f, 0));
    m_countdownLabel->setPosition(242, m_matchBoard->getContentSize().height - 121);
    m_matchBoard->addChild(m_countdownLabel);
}

void MultiWaitingScene::switchChatOff()
{
    // Hiding the view is also what makes addChatMessage drop every line, so joins, leaves and
    // notices are not collected either. The waiting count keeps updating because it has its own
    // label.
    m_chatView->setVisible(false);
    m_chatEditBox->setVisible(false);
    m_sendButton->setEnabled(false);
    engine::Label* overload =
        createGameLabel("현재 서버 과부하로 인하여 대기화면 채팅이\n불가능합니다. 죄송합니다...ㅠㅠ", 30,
                        engine::TextHAlignment::Center, engine::TextVAlignment::Center, kBlack);
    overload->setPosition(357, 1056);
    addChild(overload);
}

// --- Entering and leaving ---

void MultiWaitingScene::onEnter()
{
    KDMainLayer::onEnter();
    connect();
    // The main menu asks for a store review once after the first visit here.
    engine::UserDefault& settings = engine::UserDefault::getInstance();
    if (settings.getIntegerForKey(kReviewKey, 0) == 0) {
        settings.setIntegerForKey(kReviewKey, 1);
        settings.flush();
    }
}

void MultiWaitingScene::onExit()
{
    // Only the pointer is dropped here. The delegate is left alone because a game scene may
    // already have set itself as the new one; the destructor clears it if it is still this room.
    m_socketIO = nullptr;
    KDMainLayer::onExit();
}

void MultiWaitingScene::connect()
{
    // The room stays locked behind the spinner until a "wrJ" event arrives, or until the
    // connection fails and the popup takes over.
    buttonDisable();
    m_connectingSpinner->setVisible(true);
    m_socketIO = KDSocketIO::getInstance();
    m_socketIO->setDelegate(this);
    // An open connection, such as one kept from an earlier scene, sends no new "connect" event, so
    // the player is announced right away. Otherwise the announcement waits for that event in
    // onLobbyEvent.
    if (m_socketIO->getIsConnect())
        sendWaitingRoom();
    else
        m_socketIO->connect();
}

void MultiWaitingScene::sendWaitingRoom()
{
    emit("waitingRoom", waitingRoomPayload());
}

void MultiWaitingScene::emit(const std::string& eventName, const std::string& payload)
{
    // Without a connection the event is dropped silently. Callers that owe the player an answer
    // test m_socketIO themselves and show the popup.
    if (m_socketIO)
        m_socketIO->emit(eventName, payload);
}

void MultiWaitingScene::callMain()
{
    // The decline has to come first because it is sent through m_socketIO, which is cleared just
    // below. After that, emit would drop it and the inviter would get no answer.
    declineOpenInvitation();
    if (m_socketIO) {
        // Leaving for the menu detaches the room but does not release the connection, so a later
        // visit can find it still open in connect.
        m_socketIO->setDelegate(nullptr);
        m_socketIO = nullptr;
    }
    engine::Director::getInstance().replaceScene(MainScene::createScene());
}

void MultiWaitingScene::releaseConnection()
{
    if (m_socketIO)
        m_socketIO->release();
    // A null pointer is how the rest of the room knows that the connection is gone: start and
    // cancel then show the popup, and sending a chat line does nothing.
    m_socketIO = nullptr;
    m_connectingSpinner->setVisible(false);
}

void MultiWaitingScene::startActionPauseFalse()
{
    // Stopping the pending action restarts the one second wait when this is called again. Until it
    // runs out, a set wentToBackground stays true, so a close in that time is reported as a
    // time-out. The match countdown runs on its own label and is not stopped by this.
    stopAllActions();
    runAction(engine::Sequence::create({engine::DelayTime::create(1.0f), engine::CallFunc::create([] {
                                            KDEnvironment::getInstance()->wentToBackground = false;
                                        })}));
}

// --- Enabling ---

void MultiWaitingScene::buttonEnable()
{
    m_chatView->setTouchEnabled(true);
    m_menu->setEnabled(true);
    // The invitation panel's menu exists only while a panel is open, so it is null most of the
    // time and has to be tested here and in buttonDisable.
    if (m_invitePanelMenu)
        m_invitePanelMenu->setEnabled(true);
    m_chatEditBox->setEnabled(true);
}

void MultiWaitingScene::buttonDisable()
{
    m_chatView->setTouchEnabled(false);
    m_menu->setEnabled(false);
    if (m_invitePanelMenu)
        m_invitePanelMenu->setEnabled(false);
    m_chatEditBox->setEnabled(false);
}

// Switches just the shop and free coin items, leaving the other menu items as they are, whereas
// buttonDisable locks the whole menu together with the chat.
void MultiWaitingScene::setCoinButtonsEnabled(bool enabled)
{
    m_shopButton->setEnabled(enabled);
    m_freeButton->setEnabled(enabled);
}

// --- Socket events ---

void MultiWaitingScene::onKDSocketI_Connect(engine::SIOClient*) {}

void MultiWaitingScene::onKDSocketI_Message(engine::SIOClient*, const std::string&) {}

void MultiWaitingScene::onKDSocketI_fireEventToScript(engine::SIOClient*, const std::string& eventName,
                                                      const std::string& data)
{
    // Invitation events are offered first. A name claimed there never reaches the lobby handler.
    if (onInvitationEvent(eventName, data))
        return;
    onLobbyEvent(eventName, data);
}

void MultiWaitingScene::onLobbyEvent(const std::string& eventName, const std::string& data)
{
    if (eventName == "connect") {
        if (!m_socketIO)
            return;
        // The flag is set before the announcement so that a later connect call, finding it true,
        // announces the player without opening the connection again.
        m_socketIO->setIsConnect(true);
        sendWaitingRoom();
        return;
    }
    if (eventName == "wrM") {
        if (data.size() < 2)
            return;
        // Chat data is not parsed as JSON; its first and last characters are cut off. For "hey" in
        // quotes, 5 characters long, substr(1, 3) leaves hey. The size check above keeps size() -
        // 2 from wrapping around, and data of exactly two characters gives an empty line.
        const std::string line = data.substr(1, data.size() - 2);
        const std::string sender = senderOf(line);
        engine::Color4B color = kChatColor;
        if (sender == "나는야운영자")
            color = kHeadOperatorColor;
        else if (sender == "운영자")
            color = kOperatorColor;
        addChatMessage(line, color);
        return;
    }

    // Names are filtered before parsing, so data of unknown events is never read. Data that is not
    // a JSON object is ignored as well, which lets the branches below read fields directly.
    const bool known =
        eventName == "wrJ" || eventName == "wrL" || eventName == "wW" || eventName == "tP" || eventName == "md";
    if (!known)
        return;
    Json::Value value;
    if (!ReplyFields::parse(data.c_str(), value) || !value.isObject())
        return;

    if (eventName == "wrJ") {
        setWaitingCount(ReplyFields::intOf(value, "c", 0));
        addChatMessage(formatted("[입장] [%s]님께서 입장하였습니다", ReplyFields::textOf(value, "n")), kJoinColor);
        // The player's own entry ends the connecting state. Somebody else's
        // entry must not switch on the room under an open layer or popup.
        if (m_connectingSpinner->isVisible()) {
            buttonEnable();
            m_connectingSpinner->setVisible(false);
        }
    } else if (eventName == "wrL") {
        setWaitingCount(ReplyFields::intOf(value, "c", 0));
        addChatMessage(formatted("[퇴장] [%s]님께서 퇴장하였습니다", ReplyFields::textOf(value, "n")), kLeaveColor);
    } else if (eventName == "wW") {
        setWaitingCount(ReplyFields::intOf(value, "c", 0));
    } else if (eventName == "tP") {
        // Compares the player's own nickname with the two configured ones; everybody else receives
        // the event without seeing anything.
        if (MemberInfo::NickName == administratorA() || MemberInfo::NickName == administratorB())
            KDUtils::showToast(("총 접속인원 : " + KDUtils::to_string(ReplyFields::intOf(value, "c", 0))).c_str(),
                               TOAST_BOTTOM);
    } else if (eventName == "md") {
        // One match per visit: a repeated announcement must not start a second countdown.
        if (m_matchingOverlay->isVisible())
            return;
        m_matchingPanel->setVisible(false);
        m_cancelButton->setVisible(false);
        m_startButton->setVisible(false);
        // The start controls were hidden by hand above instead of through showStartControls, since
        // that would bring the start button back behind the board.
        showMatchingScreen(value);
    }
}

void MultiWaitingScene::setWaitingCount(int count)
{
    m_waitingCountLabel->setString(countText(count));
}

// --- Chat ---

void MultiWaitingScene::addChatMessage(const std::string& text, engine::Color4B color)
{
    if (!m_chatView->isVisible())
        return;
    m_chatLog->add(text, color);
    // Only the player's own line forces the view to the end here.
    if (senderOf(text) == MemberInfo::NickName)
        m_chatView->jumpToBottom();
}

void MultiWaitingScene::sendBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    if (!m_socketIO || m_chatEditBox->getText().empty())
        return;
    // The room shows the line when the server relays it back.
    emit("wrM", m_chatEditBox->getText());
    // Cleared only after the text was sent, because emit reads it straight from the box. When
    // there is no connection, the method returns earlier and the typed text stays in place.
    m_chatEditBox->setText("");
    m_typedText.clear();
}

void MultiWaitingScene::editBoxTextChanged(engine::EditBox*, const std::string& text)
{
    m_typedText = text;
}

void MultiWaitingScene::editBoxEditingDidEndWithAction(engine::EditBox*, engine::EditBoxEndAction action)
{
    // Only the Return key sends. Ending the edit in another way, such as touching elsewhere, keeps
    // the text in the box. The sender argument is unused, so null is fine.
    if (action == engine::EditBoxEndAction::Return)
        sendBtnCallBack(nullptr);
}

// --- Random matching ---

void MultiWaitingScene::showMatchingControls(const std::string& panelText)
{
    m_startButton->setVisible(false);
    m_cancelButton->setVisible(true);
    m_matchingPanel->setVisible(true);
    m_panelLabel->setString(panelText);
}

void MultiWaitingScene::showStartControls()
{
    m_startButton->setVisible(true);
    m_cancelButton->setVisible(false);
    m_matchingPanel->setVisible(false);
}

void MultiWaitingScene::gameStartBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    if (!m_socketIO) {
        showPopupServerClose();
        return;
    }
    // An open invitation is answered before the player joins random matching, so the inviter is
    // not left waiting for somebody who is already queued.
    declineOpenInvitation();
    showMatchingControls("매칭중");
    emit("joinGameRoom", matchingPayload());
    MultiGameInfo::IsPVP = false;
}

void MultiWaitingScene::gameCancelBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    // The controls go back before the connection is tested, so the panel does not keep spinning
    // when there is no server left to cancel with.
    showStartControls();
    if (!m_socketIO) {
        showPopupServerClose();
        return;
    }
    emit("cancelMatching", "");
    MultiGameInfo::IsPVP = false;
}

// --- The match board ---

void MultiWaitingScene::showMatchingScreen(const Json::Value& value)
{
    KDUtils::playBackgroundMusic("sounds/sound_game_matching.mp3", false);
    KDEnvironment::JniAdmobInterstitialLoad();
    KDEnvironment::getInstance()->setCurSceneScreen(kMatchShownScreenCode);

    MultiGameInfo::Reset();
    MultiGameInfo::Stage = ReplyFields::intOf(value, "s", 1);
    MultiGameInfo::QuizNum = ReplyFields::intOf(value, "q1", 0);
    MultiGameInfo::QuizNumSub = ReplyFields::intOf(value, "q2", 0);

    // Nothing in the board's normal course unlocks the room again: it ends with the game scene, or
    // with the popup if the connection breaks.
    buttonDisable();
    m_matchingOverlay->setVisible(true);

    int rows = 4;
    float y = m_matchBoard->getContentSize().height - 162;
    if (MultiGameInfo::IsPVP) {
        rows = 2;
        m_matchBoard->setTexture("images/multi/multi_wait_matching_bg2.png");
        // The height is read again after the picture is swapped, because the countdown and the
        // rows are measured down from the top edge of the picture now shown.
        const float boardHeight = m_matchBoard->getContentSize().height;
        m_countdownLabel->setPosition(242, boardHeight - 121);
        y = boardHeight - 155;
    }

    // Player d is read from the keys "n" and "s" followed by the number, so row 2 uses n2 and s2.
    // Each row sits 61 lower: four rows lie at 162, 223, 284 and 345 below the top edge, and the
    // two rows of a friend match at 155 and 216. A missing score counts as 0.
    for (int d = 1; d <= rows; ++d) {
        const std::string name = ReplyFields::textOf(value, ("n" + std::to_string(d)).c_str());
        const int score = ReplyFields::intOf(value, ("s" + std::to_string(d)).c_str(), 0);

        engine::Label* nameLabel =
            createGameLabel(name, 33, engine::TextHAlignment::Center, engine::TextVAlignment::Center, kWhite);
        nameLabel->setPosition(149, y);
        // Names vary in length, so the label is fitted into a box of 176 by 66 (twice the chat
        // line height of 33) to keep it inside its column.
        KDLabelFit::shrinkToFit(nameLabel, kBoardNameWidth, kChatLineHeight * 2);
        m_matchBoard->addChild(nameLabel);

        engine::Label* scoreLabel = createGameLabel(KDUtils::to_string(score), 33, engine::TextHAlignment::Center,
                                                    engine::TextVAlignment::Center, kWhite);
        scoreLabel->setPosition(337, y);
        KDLabelFit::shrinkToFit(scoreLabel, kBoardScoreWidth, kChatLineHeight * 2);
        m_matchBoard->addChild(scoreLabel);

        MultiGameInfoItem* item = MultiGameInfoItem::create();
        item->Name = name;
        item->Score = score;
        MultiGameInfo::PlayerList.insert(name, item);
        // The vector keeps the players in the order of the board, while the map above finds them
        // by name.
        MultiGameInfo::PlayerListVector.pushBack(item);

        if (name == MemberInfo::NickName) {
            engine::Sprite* me = engine::Sprite::create("images/multi/multi_wait_matching_me.png");
            me->setPosition(nameLabel->getPositionX() - 82, nameLabel->getPositionY() + 28);
            m_matchBoard->addChild(me);
        }
        y -= 61;
    }
    runCountdown();
}

void MultiWaitingScene::runCountdown()
{
    auto show = [this](const char* text) {
        return engine::CallFunc::create([this, text] { m_countdownLabel->setString(text); });
    };
    // The start follows "0" without a further delay, so the game begins three seconds after the
    // board appears. The sequence runs on the countdown label, which is why stopping that label's
    // actions calls off the start. The captured text pointers stay valid because they point to
    // string literals.
    m_countdownLabel->runAction(engine::Sequence::create(
        {engine::DelayTime::create(1.0f), show("2"), engine::DelayTime::create(1.0f), show("1"),
         engine::DelayTime::create(1.0f), show("0"), engine::CallFunc::create([this] { gaemStart(); })}));
}

void MultiWaitingScene::gaemStart()
{
    // The connection stays open and keeps this room as its delegate until
    // the game scene takes it over.
    engine::Director::getInstance().replaceScene(MultiGameScene::createScene());
}

// --- Coins ---

void MultiWaitingScene::updateCoin()
{
    m_coinLabel->setString(coinText());
}

void MultiWaitingScene::inAppBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    // The current pointer is handed in and replaced by the result, so m_inAppLayer has to be null
    // whenever no layer is open. onInAppLayerClose and removeCoinLayers see to that.
    m_inAppLayer = InAppLayer::openOn(this, this, this, 6003, m_inAppLayer, kOverlayZOrder);
}

void MultiWaitingScene::freeBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    m_offerLayer = OfferLayer::openOn(this, this, this, 6002, m_offerLayer, kOverlayZOrder);
}

void MultiWaitingScene::onOfferLayerClose()
{
    // The layer is closing, so the pointer is cleared before anything else can use it. The screen
    // code goes back to the room's own, and the offer wall's points are checked only on this path,
    // not after the shop closes.
    m_offerLayer = nullptr;
    buttonEnable();
    KDEnvironment::getInstance()->setCurSceneScreen(kScreenCode);
    KDEnvironment::JniOfferWallPointCheck();
}

void MultiWaitingScene::onInAppLayerClose()
{
    m_inAppLayer = nullptr;
    buttonEnable();
    KDEnvironment::getInstance()->setCurSceneScreen(kScreenCode);
}

// Takes the layers away from the room's side. Unlike the close callbacks, this neither unlocks the
// buttons nor sets the screen code, so that is left to the caller.
void MultiWaitingScene::removeCoinLayers()
{
    if (m_offerLayer) {
        m_offerLayer->removeFromParent();
        m_offerLayer = nullptr;
    }
    if (m_inAppLayer) {
        m_inAppLayer->removeFromParent();
        m_inAppLayer = nullptr;
    }
}

// --- The connection's end ---

void MultiWaitingScene::onKDSocketI_Close(engine::SIOClient*)
{
    // Released first, so the pointer is already null while the notice and the popup are put up.
    // The start button becomes visible again, but the popup locks the menu straight after.
    releaseConnection();
    addChatMessage("[알림] 서버와 접속이 끊어졌습니다", kNoticeColor);
    showStartControls();
    // If the app had been in the background, the break is explained as a time-out and not as a
    // lost server.
    if (KDEnvironment::getInstance()->wentToBackground)
        showPopupServerCloseTimeOut();
    else
        showPopupServerClose();
}

void MultiWaitingScene::onKDSocketI_Error(engine::SIOClient*, const std::string&)
{
    showStartControls();
    m_connectingSpinner->setVisible(false);
    releaseConnection();
    showPopupServerClose();
}

void MultiWaitingScene::showPopupServerClose()
{
    showServerClosePopup(kServerClosedMessage);
}

void MultiWaitingScene::showPopupServerCloseTimeOut()
{
    // Used up here, so that a later break is judged afresh and does not repeat the time-out
    // message.
    KDEnvironment::getInstance()->wentToBackground = false;
    showServerClosePopup(kTimeOutMessage);
}

void MultiWaitingScene::showServerClosePopup(const std::string& message)
{
    buttonDisable();
    m_chatEditBox->setEnabled(false);
    if (m_friendInviteLayer)
        m_friendInviteLayer->buttonDisable();
    // A match shown without its connection cannot start: the popup's way out
    // is the main menu.
    m_countdownLabel->stopAllActions();
    // A close and an error can both arrive for one connection. The earlier popup is removed first,
    // so there is one popup at most and its reference is not lost.
    removePopup();
    m_popup = KDPopup::create();
    // This extra reference keeps the popup alive even after it leaves its parent. It is given back
    // in removePopup, or in the destructor if the room goes first.
    m_popup->retain();
    m_popup->show("알림", message, "확인", this, 0);
    addChild(m_popup, kTopMostZOrder);
}

void MultiWaitingScene::removePopup()
{
    KDPopup* popup = m_popup;
    if (!popup)
        return;
    // The member is cleared before the popup is detached, so a nested call finds null and returns.
    // The parent is tested because the popup may have left the layer already, and the release
    // comes last since it may destroy the popup.
    m_popup = nullptr;
    if (popup->getParent())
        popup->removeFromParent();
    popup->engine::Ref::release();
}

void MultiWaitingScene::onKDPopupOk(int) {}

void MultiWaitingScene::onKDPopupCancel(int) {}

// The room is left here and not in the two callbacks above. The popup is dropped before callMain
// replaces the scene, while this layer is still in place.
void MultiWaitingScene::onKDPopupDone(int)
{
    removePopup();
    callMain();
}

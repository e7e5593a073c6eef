// The waiting room's friend invitations. The inviter's side: the invite
// button, the invitation layer and the server's answers to "fI". The
// friend's side: the panel that slides down with the inviter's nickname,
// accept, decline, and its time bar that lapses by itself.
#include "multi/MultiWaitingScene.h"

#include "app/KDEnvironment.h"
#include "app/KDLabelFit.h"
#include "app/KDSceneParts.h"
#include "app/KDUtils.h"
#include "multi/FriendInviteLayer.h"
#include "multi/KDSocketIO.h"
#include "net/MultiGameInfo.h"
#include "net/ReplyFields.h"

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/CompositeActions.h"
#include "engine/scene/actions/EaseActions.h"
#include "engine/scene/actions/InstantActions.h"
#include "engine/scene/actions/IntervalActions.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"

#include <json/json.h>

#include <algorithm>

using namespace KDSceneParts;

namespace {

// The room reports one of these two codes to KDEnvironment: the first for the room itself, the
// second while the invitation layer is open. A path that closes the layer has to set the first
// again.
constexpr int kScreenCode = 6001;
constexpr int kInviteScreenCode = 6005;
// The time bar's timer is scheduled and unscheduled under this one key.
constexpr const char* kTickKey = "friendInviteTick";
// The invitation text wraps inside the panel's board, a little in from its edges.
constexpr float kInviteTextMargin = 40;

// The friend's answers, "fIC" and "fIY", name the inviter under "n".
std::string inviterPayload(const std::string& inviter)
{
    Json::Value payload;
    payload["n"] = inviter;
    return KDSocketIO::payloadText(payload);
}

// The inviter's request "fI" names the invited friend under "f".
std::string friendPayload(const std::string& nickname)
{
    Json::Value payload;
    payload["f"] = nickname;
    return KDSocketIO::payloadText(payload);
}

} // namespace

// --- The inviter's side ---

void MultiWaitingScene::friendInviBtnCallBack(engine::Ref*)
{
    // Opening the invitation layer first settles whatever else is under way: an invitation this
    // player has received is declined, and a running match search is cancelled.
    KDEnvironment::getInstance()->setCurSceneScreen(kInviteScreenCode);
    KDUtils::playEffect(kClickSound);
    // The buttons stay off while the layer is open; hideFriendInvi, the layer's cancel and
    // endInviteAttempt switch them on again.
    buttonDisable();
    declineOpenInvitation();
    // A visible cancel button is the sign that a search or a wait for a friend is running.
    if (m_cancelButton->isVisible()) {
        showStartControls();
        if (m_socketIO) {
            emit("cancelMatching", "");
            MultiGameInfo::IsPVP = false;
        } else {
            showPopupServerClose();
        }
    }
    showFriendInvi();
}

void MultiWaitingScene::showFriendInvi()
{
    // Without this, a second call would overwrite the pointer and the earlier layer's reference
    // would never be released.
    removeFriendInviteLayer();
    m_friendInviteLayer = FriendInviteLayer::create();
    // The scene's own reference, besides its place as a child, keeps the pointer valid. Either
    // removeFriendInviteLayer or onFriendInviteLayerCancel gives it back, exactly once.
    m_friendInviteLayer->retain();
    m_friendInviteLayer->setDelegate(this);
    addChild(m_friendInviteLayer, kOverlayZOrder);
}

// Does nothing when no layer is open, so callers need not check.
void MultiWaitingScene::removeFriendInviteLayer()
{
    FriendInviteLayer* layer = m_friendInviteLayer;
    if (!layer)
        return;
    // Cleared before the teardown, so a nested or repeated call finds no layer and cannot release
    // it twice.
    m_friendInviteLayer = nullptr;
    // Detached first, so that the removal cannot call back into the scene.
    layer->setDelegate(nullptr);
    if (layer->getParent())
        layer->removeFromParent();
    // Balances the retain in showFriendInvi. It comes last because the layer may be destroyed
    // here.
    layer->engine::Ref::release();
}

void MultiWaitingScene::hideFriendInvi()
{
    removeFriendInviteLayer();
    buttonEnable();
    KDEnvironment::getInstance()->setCurSceneScreen(kScreenCode);
}

// Only sends the request. The layer stays open until the server answers with "fI", "fIN", "fIM" or
// "fII", each of which closes it through endInviteAttempt.
void MultiWaitingScene::onFriendInviteLayerInvite()
{
    if (m_friendInviteLayer)
        emit("fI", friendPayload(m_friendInviteLayer->getFriendNickName()));
}

void MultiWaitingScene::onFriendInviteLayerCancel()
{
    // The layer removes itself right after this call; only the reference goes here.
    FriendInviteLayer* layer = m_friendInviteLayer;
    m_friendInviteLayer = nullptr;
    if (layer) {
        layer->setDelegate(nullptr);
        layer->engine::Ref::release();
    }
    buttonEnable();
    KDEnvironment::getInstance()->setCurSceneScreen(kScreenCode);
}

void MultiWaitingScene::endInviteAttempt()
{
    KDEnvironment::getInstance()->setCurSceneScreen(kScreenCode);
    removeFriendInviteLayer();
    buttonEnable();
}

// Returns false for names it does not know, so the caller can tell that the event was not handled.
// "fI", "fIN", "fIM" and "fII" answer this player's own request; "fIC" ends the wait that "fI"
// began. "fIR" brings an invitation from someone else, and "fIWN" and "fIMC" report that its
// inviter is no longer available.
bool MultiWaitingScene::onInvitationEvent(const std::string& eventName, const std::string& data)
{
    if (eventName == "fI") {
        endInviteAttempt();
        // The invitation is on its way, so the room now waits as it does for a match.
        showMatchingControls("친구 기다리는중");
        MultiGameInfo::IsPVP = true;
    } else if (eventName == "fIN") {
        endInviteAttempt();
        KDUtils::showToast("친구가 대기화면에 없습니다.", TOAST_BOTTOM);
    } else if (eventName == "fIM") {
        endInviteAttempt();
        KDUtils::showToast("친구가 매칭중 입니다.", TOAST_BOTTOM);
    } else if (eventName == "fII") {
        endInviteAttempt();
        KDUtils::showToast("친구가 다른 사람에게 초대를 받았습니다.", TOAST_BOTTOM);
    } else if (eventName == "fIC") {
        // The layer, buttons and screen code were already restored when "fI" arrived; only the
        // waiting controls and the friend-match flag are left to undo.
        KDUtils::showToast("친구가 초대를 거절하였습니다.", TOAST_BOTTOM);
        showStartControls();
        MultiGameInfo::IsPVP = false;
    } else if (eventName == "fIR") {
        Json::Value value;
        // Data that does not parse to an object opens no panel, yet the event still counts as
        // handled.
        if (ReplyFields::parse(data.c_str(), value) && value.isObject())
            showFriendInviteReceive(ReplyFields::textOf(value, "n"));
    } else if (eventName == "fIWN") {
        KDUtils::showToast("초대한 사람이 대기실에 없습니다.", TOAST_BOTTOM);
        // Accepting left the buttons disabled, so this event and "fIMC" must enable them again.
        buttonEnable();
        KDEnvironment::getInstance()->setCurSceneScreen(kScreenCode);
    } else if (eventName == "fIMC") {
        KDUtils::showToast("초대한 사람이 매칭을 취소하였습니다.", TOAST_BOTTOM);
        buttonEnable();
        KDEnvironment::getInstance()->setCurSceneScreen(kScreenCode);
    } else {
        return false;
    }
    return true;
}

// --- The friend's side ---

void MultiWaitingScene::showFriendInviteReceive(const std::string& inviterNickname)
{
    KDUtils::playEffect("sounds/sound_invite_receive.mp3");
    // A second invitation replaces the first at once; its inviter hears nothing from here.
    if (m_invitePanel) {
        // tick works on whichever bar m_timeBar points to, so the old timer would eat into the new
        // bar while its board is still sliding in.
        unschedule(kTickKey);
        m_invitePanel->removeFromParent();
        m_invitePanel = nullptr;
        m_invitePanelMenu = nullptr;
        m_timeBar = nullptr;
    }
    // Off for as long as the panel is up; removeFriendInviteReceive turns them on again.
    setCoinButtonsEnabled(false);

    m_invitePanel = engine::Layer::create();
    // The panel's name doubles as storage for the inviter's nickname, which every answer reads
    // back with getName.
    m_invitePanel->setName(inviterNickname);
    addChild(m_invitePanel, kOverlayZOrder);

    engine::Sprite* board = engine::Sprite::create("images/multi/multi_wait_invi_receive_bg.png");
    board->setAnchorPoint(engine::Vec2(0, 0));
    // The board starts just above the panel's top edge and slides down by its own height. On a
    // panel 1280 high, a board of 300 moves from y 1280 to 980.
    board->setPosition(0, m_invitePanel->getContentSize().height);
    // removeFriendInviteReceive finds the board by this tag to slide it out.
    m_invitePanel->addChild(board, 0, kInvitePanelBoardTag);
    const engine::Size boardSize = board->getContentSize();

    const std::string text = inviterNickname + "님께서 게임에 초대하였습니다.\n참가하겠습니까?";
    engine::Label* label = engine::Label::create(text, kGameFont, 38, engine::Size(), engine::TextHAlignment::Center,
                                                 engine::TextVAlignment::Center);
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->setTextColor({255, 255, 255, 255});
    const float labelY = boardSize.height / 2 + 70;
    label->setPosition(boardSize.width / 2, labelY);
    board->addChild(label);

    auto* decline = engine::MenuItemImage::create("images/multi/multi_wait_invi_receive_cancel_btn_n.png",
                                                  "images/multi/multi_wait_invi_receive_cancel_btn_s.png",
                                                  [this](engine::Ref* s) { friendInviteReceiveNO(s); });
    decline->setAnchorPoint(engine::Vec2(0.5f, 0));
    decline->setPosition(boardSize.width / 2 - 100, 13);
    auto* accept = engine::MenuItemImage::create("images/multi/multi_wait_invi_receive_ok_btn_n.png",
                                                 "images/multi/multi_wait_invi_receive_ok_btn_s.png",
                                                 [this](engine::Ref* s) { friendInviteReceiveYES(s); });
    accept->setAnchorPoint(engine::Vec2(0.5f, 0));
    accept->setPosition(boardSize.width / 2 + 100, 13);
    m_invitePanelMenu = engine::Menu::create({decline, accept});
    m_invitePanelMenu->setPosition(0, 0);
    // No answer can be given until the board has arrived; the end of the slide enables the menu.
    m_invitePanelMenu->setEnabled(false);
    board->addChild(m_invitePanelMenu);

    m_timeBar = engine::Sprite::create("images/multi/multi_wait_invi_receive_progress.png");
    m_timeBar->setAnchorPoint(engine::Vec2(0, 0));
    m_timeBar->setPosition(21, 107);
    board->addChild(m_timeBar);

    // A nickname of any length stays on the board, above the time bar.
    const float timeBarTop = m_timeBar->getPositionY() + m_timeBar->getContentSize().height;
    // The label is centred on labelY and grows both ways, so the smaller gap decides. With a board
    // 400 high, labelY is 270; if the bar's top is at 127, the gaps are 130 and 143, and the text
    // may be 260 high.
    const float halfHeight = std::min(boardSize.height - labelY, labelY - timeBarTop);
    KDLabelFit::shrinkToFit(label, boardSize.width - 2 * kInviteTextMargin, 2 * halfHeight);

    engine::Menu* menu = m_invitePanelMenu;
    board->runAction(engine::Sequence::create(
        {engine::EaseIn::create(engine::MoveBy::create(0.5f, engine::Vec2(0, -boardSize.height)), 2.0f),
         engine::CallFunc::create([this, menu] {
             menu->setEnabled(true);
             // The countdown starts only now, so the slide costs the player none of the time to
             // answer.
             schedule([this](float dt) { tick(dt); }, kTickInterval, kTickKey);
         })}));
}

// The bar is its own counter: each tick cuts kTimeBarStep from the right of its texture rectangle.
// With a step of 2, a width of 3 becomes 1, and the next tick, reaching -1, empties the bar and
// declines.
void MultiWaitingScene::tick(float)
{
    if (!m_invitePanel || !m_timeBar)
        return;
    engine::Rect rect = m_timeBar->getTextureRect();
    const float width = rect.size.width - kTimeBarStep;
    if (width > 0) {
        m_timeBar->setTextureRect(engine::Rect(0, 0, width, rect.size.height));
        return;
    }
    m_timeBar->setTextureRect(engine::Rect(0, 0, 0, rect.size.height));
    // Read before the removal, which clears m_invitePanel.
    const std::string inviter = m_invitePanel->getName();
    removeFriendInviteReceive();
    emit("fIC", inviterPayload(inviter));
}

// Declines by hand with the same "fIC" that a lapsed bar sends. Without a socket the panel still
// closes, but nothing is sent.
void MultiWaitingScene::friendInviteReceiveNO(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    if (!m_invitePanel)
        return;
    const std::string inviter = m_invitePanel->getName();
    removeFriendInviteReceive();
    if (m_socketIO) {
        emit("fIC", inviterPayload(inviter));
        MultiGameInfo::IsPVP = false;
    }
}

// Accepting starts no match by itself: it clears the room, sends "fIY" and leaves the buttons
// disabled while the server's next event is awaited.
void MultiWaitingScene::friendInviteReceiveYES(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    if (!m_invitePanel)
        return;
    const std::string inviter = m_invitePanel->getName();
    removeFriendInviteReceive();
    // Must follow removeFriendInviteReceive, which switches the coin buttons on again.
    buttonDisable();
    removeCoinLayers();
    removeFriendInviteLayer();
    // Whatever was open over the room is gone: the back key is the room's again.
    KDEnvironment::getInstance()->setCurSceneScreen(kScreenCode);
    if (m_socketIO) {
        emit("fIY", inviterPayload(inviter));
        MultiGameInfo::IsPVP = true;
    }
}

// Also works with no panel open; the coin buttons are then simply enabled. Callers that need the
// inviter's name must fetch it first.
void MultiWaitingScene::removeFriendInviteReceive()
{
    if (m_invitePanelMenu)
        m_invitePanelMenu->setEnabled(false);
    if (m_invitePanel) {
        unschedule(kTickKey);
        // The closing action needs this copy, since the member is null long before the slide ends.
        engine::Layer* panel = m_invitePanel;
        // The panel counts as gone at once; it only finishes sliding away.
        m_invitePanel = nullptr;
        m_invitePanelMenu = nullptr;
        m_timeBar = nullptr;
        if (engine::Node* board = panel->getChildByTag(kInvitePanelBoardTag)) {
            // Cancels a slide-in still under way, whose final callback would otherwise enable the
            // menu and start the timer for a panel that is leaving.
            board->stopAllActions();
            board->runAction(engine::Sequence::create(
                {engine::EaseIn::create(engine::MoveBy::create(0.35f, engine::Vec2(0, board->getContentSize().height)),
                                        2.0f),
                 engine::CallFunc::create([panel] { panel->removeFromParent(); })}));
        } else {
            panel->removeFromParent();
        }
    }
    setCoinButtonsEnabled(true);
}

// Declines without a tap, when the player turns to inviting someone. Unlike friendInviteReceiveNO
// it plays no sound and leaves IsPVP alone.
void MultiWaitingScene::declineOpenInvitation()
{
    if (!m_invitePanel)
        return;
    const std::string inviter = m_invitePanel->getName();
    removeFriendInviteReceive();
    emit("fIC", inviterPayload(inviter));
}

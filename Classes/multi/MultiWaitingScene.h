#pragma once

#include "app/KDButtonSwitchable.h"
#include "app/KDMainLayer.h"
#include "coins/InAppLayerDelegate.h"
#include "coins/KDCoinDisplay.h"
#include "coins/OfferLayerDelegate.h"
#include "multi/MultiChatLog.h"
#include "multi/FriendInviteLayerDelegate.h"
#include "multi/KDSocketIODelegate.h"
#include "widgets/KDPopupDelegate.h"

#include "engine/base/Geometry.h"
#include "engine/scene/ui/EditBox.h"

#include <memory>
#include <string>

namespace Json {
class Value;
}

namespace engine {
class Label;
class Layer;
class LayerColor;
class Menu;
class MenuItemImage;
class Ref;
class Scene;
class ScrollView;
class Sprite;
} // namespace engine

class FriendInviteLayer;
class InAppLayer;
class KDPopup;
class OfferLayer;
class KDSocketIO;

// The multiplayer lobby. On entry it connects to the realtime server and
// announces the player; it then shows how many are waiting, a shared chat,
// the player's nickname, total score and coins, and three actions: random
// matching, its cancel, and inviting a friend by nickname. When the server
// reports a formed match it shows the players over a dimmed overlay, counts
// down 3-2-1-0 and hands the connection to the multiplayer game.
//
// Sections: MultiWaitingScene.cpp holds the layout, entering and leaving,
// the chat, random matching, the match board and the connection's end;
// MultiWaitingSceneInvite.cpp the friend invitations of both sides.
class MultiWaitingScene : public KDMainLayer,
                          public KDButtonSwitchable,
                          public KDCoinDisplay,
                          public OfferLayerDelegate,
                          public InAppLayerDelegate,
                          public KDSocketIODelegate,
                          public engine::EditBoxDelegate,
                          public KDPopupDelegate,
                          public FriendInviteLayerDelegate {
public:
    static constexpr int kTag = 6001;
    static constexpr int kMaxChatLines = 99;
    static constexpr float kChatLineHeight = 33;
    static constexpr int kChatMaxLength = 25;
    // The waiting room's coin layers and the invitation layer sit under the
    // top-most popups.
    static constexpr int kOverlayZOrder = 2147418112;
    static constexpr int kPanelLabelTag = 2001;
    static constexpr int kInvitePanelBoardTag = 1001;
    // How much of the invitation's time bar each timer call takes away.
    static constexpr float kTimeBarStep = 0.69f;
    static constexpr float kTickInterval = 0.01f;

    static constexpr engine::Color4B kJoinColor{255, 66, 0, 255};
    static constexpr engine::Color4B kLeaveColor{0, 158, 0, 255};
    static constexpr engine::Color4B kNoticeColor{0, 126, 255, 255};
    static constexpr engine::Color4B kOperatorColor{0, 0, 255, 255};
    static constexpr engine::Color4B kHeadOperatorColor{255, 0, 0, 255};
    static constexpr engine::Color4B kChatColor{0, 0, 0, 255};

    // The two nicknames whose players see the total of connections on entry.
    // A deployment setting; the defaults are the dev stack's.
    static void setAdministratorNicknames(const std::string& first, const std::string& second);

    // A scene holding the layer under tag 6001.
    static engine::Scene* createScene();
    static MultiWaitingScene* create();
    ~MultiWaitingScene() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;

    void connect();
    void addChatMessage(const std::string& text, engine::Color4B color);
    void sendBtnCallBack(engine::Ref* sender);
    void gameStartBtnCallBack(engine::Ref* sender);
    void gameCancelBtnCallBack(engine::Ref* sender);
    void inAppBtnCallBack(engine::Ref* sender);
    void freeBtnCallBack(engine::Ref* sender);
    void buttonEnable() override;
    void buttonDisable() override;
    // The room's `release`: named apart from the engine's reference count.
    void releaseConnection();
    void showMatchingScreen(const Json::Value& value);
    void gaemStart();
    void callMain();
    void updateCoin() override;
    void showPopupServerClose();
    void showPopupServerCloseTimeOut();
    void startActionPauseFalse();
    void removePopup();

    // Friend invitations (MultiWaitingSceneInvite.cpp).
    void friendInviBtnCallBack(engine::Ref* sender);
    void showFriendInvi();
    void hideFriendInvi();
    void showFriendInviteReceive(const std::string& inviterNickname);
    void friendInviteReceiveYES(engine::Ref* sender);
    void friendInviteReceiveNO(engine::Ref* sender);
    void removeFriendInviteReceive();
    void tick(float seconds);
    void onFriendInviteLayerInvite() override;
    void onFriendInviteLayerCancel() override;

    void onKDSocketI_Connect(engine::SIOClient* client) override;
    void onKDSocketI_Message(engine::SIOClient* client, const std::string& text) override;
    void onKDSocketI_Close(engine::SIOClient* client) override;
    void onKDSocketI_Error(engine::SIOClient* client, const std::string& text) override;
    void onKDSocketI_fireEventToScript(engine::SIOClient* client, const std::string& eventName,
                                       const std::string& data) override;

    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
    void editBoxEditingDidEndWithAction(engine::EditBox* box, engine::EditBoxEndAction action) override;

    void onOfferLayerClose() override;
    void onInAppLayerClose() override;

    void onKDPopupOk(int tag) override;
    void onKDPopupCancel(int tag) override;
    void onKDPopupDone(int tag) override;

    // What tests and the driver look at.
    const engine::RefVector<engine::Label>& getChatLines() const { return m_chatLog->lines(); }
    engine::ScrollView* getChatView() const { return m_chatView; }
    engine::EditBox* getChatEditBox() const { return m_chatEditBox; }
    engine::Label* getWaitingCountLabel() const { return m_waitingCountLabel; }
    engine::Label* getCoinLabel() const { return m_coinLabel; }
    engine::Label* getCountdownLabel() const { return m_countdownLabel; }
    engine::Menu* getMenu() const { return m_menu; }
    engine::MenuItemImage* getStartButton() const { return m_startButton; }
    engine::MenuItemImage* getCancelButton() const { return m_cancelButton; }
    engine::MenuItemImage* getSendButton() const { return m_sendButton; }
    engine::MenuItemImage* getInviteButton() const { return m_inviteButton; }
    engine::MenuItemImage* getShopButton() const { return m_shopButton; }
    engine::MenuItemImage* getFreeButton() const { return m_freeButton; }
    engine::Sprite* getMatchingPanel() const { return m_matchingPanel; }
    engine::LayerColor* getMatchingOverlay() const { return m_matchingOverlay; }
    engine::Sprite* getMatchBoard() const { return m_matchBoard; }
    engine::Sprite* getConnectingSpinner() const { return m_connectingSpinner; }
    FriendInviteLayer* getFriendInviteLayer() const { return m_friendInviteLayer; }
    engine::Layer* getInvitePanel() const { return m_invitePanel; }
    engine::Menu* getInvitePanelMenu() const { return m_invitePanelMenu; }
    engine::Sprite* getTimeBar() const { return m_timeBar; }
    KDPopup* getPopup() const { return m_popup; }
    OfferLayer* getOfferLayer() const { return m_offerLayer; }
    InAppLayer* getInAppLayer() const { return m_inAppLayer; }
    KDSocketIO* getConnection() const { return m_socketIO; }

protected:
    MultiWaitingScene();

private:
    void buildTopBar();
    void buildMenu();
    void buildChat();
    void buildProfile();
    void buildMatchingPanel();
    void buildMatchingOverlay();
    void switchChatOff();

    void sendWaitingRoom();
    void emit(const std::string& eventName, const std::string& payload);
    void setWaitingCount(int count);
    void showMatchingControls(const std::string& panelText);
    void showStartControls();
    void runCountdown();
    void showServerClosePopup(const std::string& message);
    void onLobbyEvent(const std::string& eventName, const std::string& data);
    // The invitation events; false when the name is none of them.
    bool onInvitationEvent(const std::string& eventName, const std::string& data);
    // Ends an open invitation panel as a decline ("fIC" for its inviter).
    void declineOpenInvitation();
    // Ends a server answer to this player's invitation: the layer goes, the room is usable.
    void endInviteAttempt();
    void removeFriendInviteLayer();
    void removeCoinLayers();
    void setCoinButtonsEnabled(bool enabled);

    // Not owned; the singleton. Null before entry, after release and on leaving.
    KDSocketIO* m_socketIO = nullptr;
    std::string m_typedText;
    std::unique_ptr<MultiChatLog> m_chatLog; // made with the chat view
    KDPopup* m_popup = nullptr;             // not owned; a child of this layer until it answers or is removed
    OfferLayer* m_offerLayer = nullptr;     // not owned; a child of this layer while open
    InAppLayer* m_inAppLayer = nullptr;     // not owned; a child of this layer while open
    FriendInviteLayer* m_friendInviteLayer = nullptr; // retained while held

    // The invitation panel of the invited side; children of this layer.
    engine::Layer* m_invitePanel = nullptr;
    engine::Menu* m_invitePanelMenu = nullptr;
    engine::Sprite* m_timeBar = nullptr;

    // Children of this layer (or of its menu, panel, overlay); these pointers do not own.
    engine::Sprite* m_connectingSpinner = nullptr;
    engine::Label* m_coinLabel = nullptr;
    engine::Menu* m_menu = nullptr;
    engine::MenuItemImage* m_shopButton = nullptr;
    engine::MenuItemImage* m_freeButton = nullptr;
    engine::MenuItemImage* m_sendButton = nullptr;
    engine::MenuItemImage* m_startButton = nullptr;
    engine::MenuItemImage* m_cancelButton = nullptr;
    engine::MenuItemImage* m_inviteButton = nullptr;
    engine::ScrollView* m_chatView = nullptr;
    engine::EditBox* m_chatEditBox = nullptr;
    engine::Label* m_waitingCountLabel = nullptr;
    engine::Sprite* m_matchingPanel = nullptr;
    engine::Label* m_panelLabel = nullptr;
    engine::LayerColor* m_matchingOverlay = nullptr;
    engine::Sprite* m_matchBoard = nullptr;
    engine::Label* m_countdownLabel = nullptr;
};

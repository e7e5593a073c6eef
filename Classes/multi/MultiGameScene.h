#pragma once

#include "app/KDButtonSwitchable.h"
#include "app/KDMainLayer.h"
#include "coins/InAppLayerDelegate.h"
#include "coins/KDCoinDisplay.h"
#include "coins/OfferLayerDelegate.h"
#include "multi/MultiChatLog.h"
#include "multi/AnswerInfoItem.h"
#include "multi/KDSocketIODelegate.h"
#include "widgets/KDPopupDelegate.h"

#include "engine/base/RefVector.h"
#include "engine/scene/ui/EditBox.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Label;
class LayerColor;
class Menu;
class MenuItemImage;
class Ref;
class Scene;
class ScrollView;
class Sprite;
} // namespace engine

class InAppLayer;
class KDPopup;
class KDSocketIO;
class OfferLayer;

// The multiplayer race. Every player of the match sees the same question at
// the same time: a topic, a big example, a row of empty answer slots and a
// grid of sixteen syllable tiles. Tapping tiles fills the slots; a full row
// is judged here, and the first right word goes to the realtime server,
// which announces each question's winner to everybody with the next
// question ("N"). After the twentieth the podium ranks the players. Beside
// the race: a chat, the coin buttons and an answer view bought with coins.
//
// The waiting room fills MultiGameInfo from the match-found message and
// replaces itself by `createScene()`; on entering, this layer takes the open
// realtime connection over by making itself its delegate.
//
// Sections: MultiGameScene.cpp holds the layout, entering and leaving, the
// popups and the coin buttons; MultiGameSceneQuiz.cpp the questions, the
// tiles, judging and the answer view; MultiGameSceneEvents.cpp the realtime
// events and the chat; MultiGameSceneResult.cpp the podium.
class MultiGameScene : public KDMainLayer,
                       public KDButtonSwitchable,
                       public KDCoinDisplay,
                       public OfferLayerDelegate,
                       public InAppLayerDelegate,
                       public KDSocketIODelegate,
                       public engine::EditBoxDelegate,
                       public KDPopupDelegate {
public:
    static constexpr int kTag = 7001;
    static constexpr int kLastQuestion = 20;
    static constexpr int kAnswerViewPrice = 10;
    static constexpr int kTileLabelTag = 7001;
    static constexpr int kTileInGrid = 0;
    static constexpr int kTileInSlot = 1;
    static constexpr int kLeavePopupTag = 1002;
    static constexpr int kNoticePopupTag = 1001;
    static constexpr int kPopupZOrder = 1000;
    static constexpr int kResultZOrder = 100;
    static constexpr int kMaxChatLines = 99;
    static constexpr float kChatLineHeight = 33;

    // A scene holding the layer under tag 7001, for the match in MultiGameInfo.
    static engine::Scene* createScene();
    static MultiGameScene* create();
    ~MultiGameScene() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;

    void connect();
    // Puts up one question: catalogue record `recordIndex`, its entry `questionIndex`.
    void quizInit(int recordIndex, int questionIndex);
    void exBtnCallBack(engine::MenuItemImage* tile);
    void answerViewBtnCallBack(engine::Ref* sender);
    void sendBtnCallBack(engine::Ref* sender);
    void addChatMessage(const std::string& text, engine::Color4B color);
    // The answer / late / fail mark: a short pulse, shown for `seconds`.
    void answerInfoImgChange(const std::string& imagePath, float seconds);

    void inAppBtnCallBack(engine::Ref* sender);
    void freeBtnCallBack(engine::Ref* sender);
    void onOfferLayerClose() override;
    void onInAppLayerClose() override;

    void buttonEnable() override;
    void buttonDisable() override;
    // Forgets the connection, which the platform then closes quietly.
    void release();
    void updateCoin() override;

    // Leaving before the end: tells the server and goes to the main menu.
    void exitGame();
    void showServerClosePopup();
    void showPopupServerCloseTimeOut();
    // The back key while playing: the question whether to leave.
    void showPopupMainCall();
    void removePopup();
    // Back from the background.
    void startActionPauseFalse();

    // The podium after the last question, and its done button.
    void showResult();
    void resultDoneBtnCallBack(engine::Ref* sender);

    void onKDSocketI_Connect(engine::SIOClient* client) override;
    void onKDSocketI_Message(engine::SIOClient* client, const std::string& text) override;
    void onKDSocketI_Close(engine::SIOClient* client) override;
    void onKDSocketI_Error(engine::SIOClient* client, const std::string& text) override;
    void onKDSocketI_fireEventToScript(engine::SIOClient* client, const std::string& eventName,
                                       const std::string& data) override;

    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
    void editBoxEditingDidEndWithAction(engine::EditBox* box, engine::EditBoxEndAction action) override;

    void onKDPopupOk(int tag) override;
    void onKDPopupCancel(int tag) override;
    void onKDPopupDone(int tag) override;

    // What the tests and the driver look at.
    KDSocketIO* getConnection() const { return m_socket; }
    bool isQuestionClosed() const { return m_questionClosed; }
    bool isAnswerViewBought() const { return m_answerViewBought; }
    const std::string& getAnswer() const { return m_answer; }
    const std::string& getPreviousAnswer() const { return m_previousAnswer; }
    const std::vector<std::string>& getTileTexts() const { return m_tileTexts; }
    const std::vector<engine::Sprite*>& getAnswerSlots() const { return m_answerSlots; }
    const std::vector<engine::MenuItemImage*>& getTileButtons() const { return m_tileButtons; }
    const engine::RefVector<AnswerInfoItem>& getSlotRecords() const { return m_slotRecords; }
    const engine::RefVector<engine::Label>& getChatLines() const { return m_chatLog->lines(); }
    engine::Menu* getTileMenu() const { return m_tileMenu; }
    engine::Menu* getMenu() const { return m_menu; }
    engine::Sprite* getMarkImage() const { return m_markImage; }
    engine::Label* getTopicLabel() const { return m_topicLabel; }
    engine::Label* getExampleLabel() const { return m_exampleLabel; }
    engine::Label* getCoinLabel() const { return m_coinLabel; }
    engine::MenuItemImage* getAnswerViewButton() const { return m_answerViewButton; }
    engine::MenuItemImage* getSendButton() const { return m_sendButton; }
    engine::EditBox* getChatEditBox() const { return m_chatEditBox; }
    engine::ScrollView* getChatView() const { return m_chatView; }
    KDPopup* getPopup() const { return m_popup; }
    engine::LayerColor* getResultOverlay() const { return m_resultOverlay; }

protected:
    MultiGameScene();

private:
    void buildTopBar();
    void buildChat();
    void buildPlayerBoard();
    void buildQuestionLabels();

    // Questions and tiles.
    void layoutSlots(int letters);
    void layoutTiles();
    void returnTileToGrid(engine::MenuItemImage* tile);
    std::string assembledWord() const;
    void judgeFullRow(engine::MenuItemImage* completingTile);
    void showQuestionTexts();
    // The big example line, kept inside its board however long the text.
    void showExample(const std::string& text);
    void nextQuestionStep();
    void sendWord(int claimed, const std::string& word);

    // Realtime events.
    void onChatLine(const std::string& data);
    void onLateWord(const std::string& data);
    void onPlayerLeft(const std::string& data);
    void onQuestionWon(const std::string& data);
    void onEveryoneLeft();
    void onAnswerViewGranted(const std::string& data);
    void onAnswerViewShort(const std::string& data);
    void onAnswerViewFailed();

    // The one-button notice whose button leaves the game.
    void showLeavingNotice(const std::string& message, int zOrder);
    void showPopup(KDPopup* popup, int zOrder);
    void goToMainMenu();
    int screenUnderCoinLayers() const;
    void buildResultBoard(engine::Sprite* board);

    KDSocketIO* m_socket = nullptr; // the process-wide connection; null once given up
    std::string m_typedText;
    KDPopup* m_popup = nullptr; // retained while shown; a child of this layer
    OfferLayer* m_offerLayer = nullptr; // not owned; a child of this layer while open
    InAppLayer* m_inAppLayer = nullptr; // not owned; a child of this layer while open

    std::string m_topic;
    std::string m_answer;
    std::string m_previousAnswer;
    std::string m_example;
    std::vector<std::string> m_tileTexts;
    bool m_questionClosed = false;
    bool m_answerViewBought = false;
    // A full row is being judged (or was sent as right): the tile menu stays
    // off until the wrong word's tile is back or the next question is up,
    // whatever an overlay's closing switches on.
    bool m_tilesBusy = false;
    // An overlay (popup, coin layer, the result) keeps the controls off.
    bool m_buttonsDisabled = false;
    bool m_resultShown = false;

    // Children of this layer, its menus or its chat view; these pointers do not own.
    engine::Sprite* m_progressSprite = nullptr;
    engine::Label* m_coinLabel = nullptr;
    engine::Menu* m_menu = nullptr;
    engine::MenuItemImage* m_shopButton = nullptr;
    engine::MenuItemImage* m_freeButton = nullptr;
    engine::MenuItemImage* m_answerViewButton = nullptr;
    engine::MenuItemImage* m_sendButton = nullptr;
    engine::Menu* m_tileMenu = nullptr;
    engine::ScrollView* m_chatView = nullptr;
    engine::EditBox* m_chatEditBox = nullptr;
    engine::Label* m_topicLabel = nullptr;
    engine::Label* m_exampleLabel = nullptr;
    engine::Sprite* m_markImage = nullptr;
    engine::LayerColor* m_resultOverlay = nullptr;
    std::vector<engine::Sprite*> m_answerSlots;
    std::vector<engine::MenuItemImage*> m_tileButtons;

    engine::RefVector<AnswerInfoItem> m_slotRecords;
    std::unique_ptr<MultiChatLog> m_chatLog; // made with the chat view
};

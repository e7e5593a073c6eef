// The race: layout, entering and leaving, the popups and the coin buttons.
// Questions and tiles are in MultiGameSceneQuiz.cpp, the realtime events and
// the chat in MultiGameSceneEvents.cpp, the podium in MultiGameSceneResult.cpp.
#include "multi/MultiGameScene.h"

#include "app/KDEnvironment.h"
#include "app/KDLabelFit.h"
#include "app/KDSceneParts.h"
#include "app/KDUtils.h"
#include "coins/InAppLayer.h"
#include "coins/OfferLayer.h"
#include "multi/KDSocketIO.h"
#include "net/MemberInfo.h"
#include "net/MultiGameInfo.h"
#include "start/MainScene.h"
#include "widgets/KDPopup.h"

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/CompositeActions.h"
#include "engine/scene/actions/InstantActions.h"
#include "engine/scene/actions/IntervalActions.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"
#include "engine/scene/ui/ScrollView.h"

using namespace KDSceneParts;

namespace {

constexpr engine::Color4B kBlack{0, 0, 0, 255};
constexpr engine::Color4B kNoticeBlue{0, 126, 255, 255};
constexpr engine::Color4B kOutline{16, 16, 16, 255};
// Player board cells are 111 wide; a name keeps inside its own cell.
constexpr float kPlayerNameWidth = 105;

// The anchor is the top left corner, so buildTopBar can hang the buttons from the top edge and
// start each one at the right edge of the one before.
engine::MenuItemImage* createTopBarButton(const char* normal, const char* pressed, engine::MenuItem::Callback callback)
{
    auto* button = engine::MenuItemImage::create(normal, pressed, std::move(callback));
    button->setAnchorPoint(engine::Vec2(0, 1));
    return button;
}

// Anchored at its centre, so buildPlayerBoard can stack a player's name and count on one x.
engine::Label* createBoardLabel(const std::string& text, float x, float y)
{
    engine::Label* label = engine::Label::create(text, kGameFont, 20, engine::Size(), engine::TextHAlignment::Center,
                                                 engine::TextVAlignment::Center);
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->setTextColor(kBlack);
    label->setPosition(x, y);
    return label;
}

} // namespace

// When no layer could be made, the scene comes back empty, so a caller that looks up kTag must be
// ready to find nothing.
engine::Scene* MultiGameScene::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    MultiGameScene* layer = MultiGameScene::create();
    if (scene && layer)
        scene->addChild(layer, 0, kTag);
    return scene;
}

MultiGameScene* MultiGameScene::create()
{
    auto* layer = new MultiGameScene();
    return engine::finishCreate(layer, layer->init());
}

MultiGameScene::MultiGameScene()
{
    // Tells the environment which screen is up. 7001 is the race itself; popups and coin layers
    // set or pass other numbers, and 7001 comes back when one of them closes and the race goes on.
    KDEnvironment::getInstance()->setCurSceneScreen(7001);
}

MultiGameScene::~MultiGameScene()
{
    // The box is a child and still alive here; it must not report to a
    // layer that is going away.
    if (m_chatEditBox)
        m_chatEditBox->setDelegate(nullptr);
    // Balances the retain in showPopup when the layer goes away with a popup still up.
    if (m_popup)
        m_popup->release();
}

bool MultiGameScene::init()
{
    if (!KDMainLayer::init())
        return false;
    setClassName("MultiGameScene");
    const float W = m_winWidth;
    const float H = m_winHeight;

    m_progressSprite = createProgressSprite(W, H);
    addChild(m_progressSprite, kTopMostZOrder);

    engine::Sprite* background = engine::Sprite::create("images/multi/multi_game_bg.png");
    background->setPosition(W / 2, H / 2);
    addChild(background);

    buildTopBar();

    m_tileMenu = engine::Menu::create();
    m_tileMenu->setPosition(0, 0);
    addChild(m_tileMenu, 1);

    buildChat();

    // The question is set before buildQuestionLabels, which shows its texts. There is no earlier
    // question yet, so the first answer also serves as the previous one.
    quizInit(MultiGameInfo::QuizNum, MultiGameInfo::QuizNumSub);
    m_previousAnswer = m_answer;
    buildQuestionLabels();
    buildPlayerBoard();

    m_markImage = engine::Sprite::create("images/multi/multi_game_answer.png");
    m_markImage->setPosition(W / 2, 515);
    m_markImage->setVisible(false);
    addChild(m_markImage);
    return true;
}

void MultiGameScene::buildTopBar()
{
    const float W = m_winWidth;
    const float H = m_winHeight;

    // Anchored at its right edge, the label grows to the left as the number gets longer, and stays
    // 22 clear of the shop button, which starts at W / 2 - 8.
    m_coinLabel = engine::Label::create(coinText(), kGameFont, 39, engine::Size(), engine::TextHAlignment::Right,
                                        engine::TextVAlignment::Center);
    m_coinLabel->setAnchorPoint(engine::Vec2(1, 0.5f));
    m_coinLabel->setTextColor({255, 255, 255, 255});
    m_coinLabel->setPosition(W / 2 - 30, H - 38);
    addChild(m_coinLabel);

    m_shopButton = createTopBarButton("images/multi/multi_inapp_btn_n.png", "images/multi/multi_inapp_btn_s.png",
                                      [this](engine::Ref* s) { inAppBtnCallBack(s); });
    m_shopButton->setPosition(W / 2 - 8, H - 6);
    m_freeButton = createTopBarButton("images/multi/multi_free_btn_n.png", "images/multi/multi_free_btn_s.png",
                                      [this](engine::Ref* s) { freeBtnCallBack(s); });
    // Each button starts 7 to the right of the one before and takes over its y, so moving the shop
    // button moves the whole row.
    m_freeButton->setPosition(m_shopButton->getPositionX() + m_shopButton->getContentSize().width + 7,
                              m_shopButton->getPositionY());
    m_answerViewButton =
        createTopBarButton("images/multi/multi_game_answer_btn_n.png", "images/multi/multi_game_answer_btn_s.png",
                           [this](engine::Ref* s) { answerViewBtnCallBack(s); });
    m_answerViewButton->setPosition(m_freeButton->getPositionX() + m_freeButton->getContentSize().width + 7,
                                    m_freeButton->getPositionY());

    m_sendButton =
        engine::MenuItemImage::create("images/multi/multi_wait_send_n.png", "images/multi/multi_wait_send_s.png",
                                      [this](engine::Ref* s) { sendBtnCallBack(s); });
    m_sendButton->setAnchorPoint(engine::Vec2(0, 0));
    m_sendButton->setPosition(559, 833);

    // The send button sits beside the chat field but belongs to this menu, so buttonEnable and
    // buttonDisable switch it together with the coin and answer buttons. With the menu at 0, 0 the
    // item positions are layer coordinates.
    m_menu = engine::Menu::create({m_shopButton, m_freeButton, m_answerViewButton, m_sendButton});
    m_menu->setPosition(0, 0);
    addChild(m_menu, 1);
}

void MultiGameScene::buildChat()
{
    m_chatView = engine::ScrollView::create();
    // The log keeps the bare view pointer, so the view has to be made first and must live for as
    // long as lines are added.
    m_chatLog = std::make_unique<MultiChatLog>(m_chatView, kMaxChatLines, kChatLineHeight);
    m_chatView->setDirection(engine::ScrollDirection::Vertical);
    m_chatView->setContentSize(engine::Size(700, 280));
    // The content starts as tall as the view, so there is nothing to scroll at first. Lines are 33
    // high and the newest sits at 10: with nine lines the oldest is at 10 + 8 * 33 = 274, its top
    // at 307 passes 280, and the log raises the content to 313.
    m_chatView->setInnerContainerSize(engine::Size(700, 280));
    m_chatView->setAnchorPoint(engine::Vec2(0, 0));
    m_chatView->setPosition(7, 917);
    m_chatView->setScrollBarWidth(4);
    m_chatView->setScrollBarPositionFromCorner(engine::Vec2(2, 2));
    m_chatView->setScrollBarColor(engine::Color3B(0, 0, 0));
    m_chatView->setScrollBarOpacity(200);
    m_chatView->setBounceEnabled(true);
    addChild(m_chatView);

    m_chatEditBox = engine::EditBox::create(engine::Size(537, 66), "images/multi/multi_editbox_bg.png");
    m_chatEditBox->setAnchorPoint(engine::Vec2(0, 0));
    m_chatEditBox->setPosition(14, 838);
    m_chatEditBox->setFont(kGameFont, 32);
    m_chatEditBox->setFontColor(engine::Color3B(255, 255, 255));
    m_chatEditBox->setPlaceHolder("메세지를 입력해 주세요...");
    m_chatEditBox->setPlaceholderFont(kGameFont, 30);
    m_chatEditBox->setPlaceholderFontColor({128, 128, 128, 255});
    m_chatEditBox->setMaxLength(25);
    m_chatEditBox->setInputMode(engine::EditBoxInputMode::SingleLine);
    m_chatEditBox->setInputFlag(engine::EditBoxInputFlag::Sensitive);
    m_chatEditBox->setReturnType(engine::EditBoxReturnType::Done);
    m_chatEditBox->setDelegate(this);
    addChild(m_chatEditBox);
}

void MultiGameScene::buildQuestionLabels()
{
    const float W = m_winWidth;
    m_topicLabel = engine::Label::create("", kGameFont, 36, engine::Size(), engine::TextHAlignment::Center,
                                         engine::TextVAlignment::Center);
    m_topicLabel->setPosition(W / 2, 764);
    m_topicLabel->setTextColor({0, 101, 66, 255});
    m_topicLabel->enableOutline(kOutline, 4);
    addChild(m_topicLabel);

    m_exampleLabel = engine::Label::create("", kGameFont, 84, engine::Size(), engine::TextHAlignment::Center,
                                           engine::TextVAlignment::Center);
    m_exampleLabel->setPosition(W / 2, 690);
    m_exampleLabel->setTextColor({255, 255, 255, 255});
    m_exampleLabel->enableOutline(kOutline, 4);
    addChild(m_exampleLabel);

    // Both labels were made empty and get their text here, so this call has to stay after their
    // creation.
    showQuestionTexts();
}

void MultiGameScene::buildPlayerBoard()
{
    const float W = m_winWidth;
    const bool friendMatch = MultiGameInfo::IsPVP;
    engine::Sprite* board =
        engine::Sprite::create(friendMatch ? "images/multi/multi_game_nick2.png" : "images/multi/multi_game_nick1.png");
    board->setAnchorPoint(engine::Vec2(0.5f, 0));
    board->setPosition(W / 2, 559);
    addChild(board);

    // The centre of the first column; each further player sits 119 to the right. The third player
    // of an ordinary match is at 181 + 2 * 119 = 419, the second of a friend match at 300 + 119 =
    // 419 as well.
    const float x0 = friendMatch ? 300 : 181;
    for (size_t i = 0; i < MultiGameInfo::PlayerListVector.size(); ++i) {
        MultiGameInfoItem* player = MultiGameInfo::PlayerListVector.at(i);
        const float x = x0 + 119 * static_cast<float>(i);
        engine::Label* name = createBoardLabel(player->Name, x, 607);
        KDLabelFit::setTextWithin(name, player->Name, engine::Size(kPlayerNameWidth, 26), 20, 10,
                                  KDLabelFit::TextLines::One);
        addChild(name);
        engine::Label* count = createBoardLabel("0", x, 581);
        addChild(count);
        // The record gets its two labels, so code that holds the record can change the name or the
        // count on the board without searching the layer.
        player->NameLabel = name;
        player->CountLabel = count;
        // The player's own column is found by nickname. With the name centred at 181, 607 the
        // badge goes to 129, 625, at the upper left of the name's area.
        if (player->Name == MemberInfo::NickName) {
            engine::Sprite* me = engine::Sprite::create("images/multi/multi_wait_matching_me.png");
            me->setPosition(name->getPositionX() - 52, name->getPositionY() + 18);
            addChild(me);
        }
    }
    // From here on players are found by name.
    MultiGameInfo::PlayerListVector.clear();
}

void MultiGameScene::onEnter()
{
    KDMainLayer::onEnter();
    connect();
    addChatMessage("[알림] 게임이 시작되었습니다", kNoticeBlue);
}

void MultiGameScene::onExit()
{
    // Whatever way the race ends, the connection must not call into a layer
    // that is gone. The connection object itself may be gone already (the
    // process ending), so it is looked up, not taken from the reference.
    KDSocketIO* socket = KDSocketIO::existingInstance();
    // If another object has made itself the delegate in the meantime, its claim has to stay, so
    // only this layer's own is withdrawn.
    if (socket && socket->getDelegate() == this)
        socket->setDelegate(nullptr);
    m_socket = nullptr;
    MultiGameInfo::Reset();
    KDMainLayer::onExit();
}

// Opens nothing: it takes the process-wide object and replaces whatever delegate was set. If that
// object has no client, later emits simply do nothing.
void MultiGameScene::connect()
{
    m_socket = KDSocketIO::getInstance();
    m_socket->setDelegate(this);
}

// Drops the client but leaves this layer as the delegate, which onExit withdraws. With m_socket
// null, a later exitGame sends nothing and only changes the scene.
void MultiGameScene::release()
{
    if (m_socket)
        m_socket->release();
    m_socket = nullptr;
}

void MultiGameScene::updateCoin()
{
    m_coinLabel->setString(coinText());
}

void MultiGameScene::buttonEnable()
{
    // Under the podium the race's own controls stay off, whatever closes over it.
    if (m_resultShown)
        return;
    m_buttonsDisabled = false;
    m_chatView->setTouchEnabled(true);
    m_menu->setEnabled(true);
    m_chatEditBox->setEnabled(true);
    // buttonDisable turns the tiles off in every case, but they come back here only when no row is
    // being judged. Closing the shop during judging gives back the chat and the menu, not the
    // tiles.
    if (!m_tilesBusy)
        m_tileMenu->setEnabled(true);
}

void MultiGameScene::buttonDisable()
{
    m_buttonsDisabled = true;
    m_chatView->setTouchEnabled(false);
    m_menu->setEnabled(false);
    m_chatEditBox->setEnabled(false);
    m_tileMenu->setEnabled(false);
}

// Popups.

void MultiGameScene::showPopup(KDPopup* popup, int zOrder)
{
    // At most one popup is held, so the old one goes first. The extra reference keeps the new one
    // valid after it has taken itself off the screen, until removePopup lets it go.
    removePopup();
    m_popup = popup;
    m_popup->retain();
    addChild(m_popup, zOrder);
}

void MultiGameScene::removePopup()
{
    if (!m_popup)
        return;
    KDPopup* popup = m_popup;
    // Cleared before the popup is taken down, so a nested call to removePopup returns at once and
    // the reference is released just once.
    m_popup = nullptr;
    // A popup that answered has already taken itself off the screen.
    if (popup->getParent())
        popup->removeFromParent();
    popup->release();
}

void MultiGameScene::showPopupMainCall()
{
    // The controls stay off while the question is up. The tag comes back with the reply:
    // onKDPopupOk then leaves the race, onKDPopupCancel turns the controls on again and restores
    // screen 7001.
    buttonDisable();
    KDPopup* popup = KDPopup::create();
    popup->show("알림", "메인으로 이동하시겠습니까?", "취소", "확인", this, kLeavePopupTag);
    showPopup(popup, kPopupZOrder);
    KDEnvironment::getInstance()->setCurSceneScreen(7006);
}

// There is no way back into the race from here: the single button leads through onKDPopupDone to
// exitGame, so nothing turns the controls on again.
void MultiGameScene::showLeavingNotice(const std::string& message, int zOrder)
{
    buttonDisable();
    KDPopup* popup = KDPopup::create();
    popup->show("알림", message, "확인", this, kNoticePopupTag);
    showPopup(popup, zOrder);
    KDEnvironment::getInstance()->setCurSceneScreen(7004);
}

void MultiGameScene::showServerClosePopup()
{
    showLeavingNotice("서버와의 연결이 끊어졌습니다.\n메인으로 이동합니다.", kPopupZOrder);
}

void MultiGameScene::showPopupServerCloseTimeOut()
{
    // The flag has done its work in choosing this message; cleared, it cannot make a later close
    // look like a time-out.
    KDEnvironment::getInstance()->wentToBackground = false;
    showLeavingNotice("제한시간 초과로 게임연결이 해제되었습니다.\n다시 접속해주세요.", kTopMostZOrder);
}

void MultiGameScene::onKDPopupOk(int tag)
{
    // The popup goes before the scene is changed, so its reference is given back while the layer
    // is still in place.
    removePopup();
    if (tag == kLeavePopupTag)
        exitGame();
}

void MultiGameScene::onKDPopupCancel(int tag)
{
    // Cancelling any popup gives the controls back, unless the podium is up, when buttonEnable
    // does nothing.
    removePopup();
    buttonEnable();
    if (tag == kLeavePopupTag)
        KDEnvironment::getInstance()->setCurSceneScreen(7001);
}

void MultiGameScene::onKDPopupDone(int tag)
{
    removePopup();
    if (tag == kNoticePopupTag)
        exitGame();
}

// Leaving.

void MultiGameScene::exitGame()
{
    // The order matters: the goodbye goes out first, then the layer detaches, so nothing the
    // connection reports afterwards reaches a layer being replaced. After release the pointer is
    // null and this block is skipped. The connection itself is not closed here.
    if (m_socket) {
        m_socket->emit("eG", "");
        m_socket->setDelegate(nullptr);
        m_socket = nullptr;
    }
    goToMainMenu();
}

void MultiGameScene::goToMainMenu()
{
    engine::Director::getInstance().replaceScene(MainScene::createScene());
    KDEnvironment::JniShowFullBanner();
}

// The connection is given up before the notice appears, so the notice's button finds no socket in
// exitGame and sends no goodbye over a closed connection.
void MultiGameScene::onKDSocketI_Close(engine::SIOClient*)
{
    release();
    if (KDEnvironment::getInstance()->wentToBackground)
        showPopupServerCloseTimeOut();
    else
        showServerClosePopup();
}

// Handled like a close, except that the message is the same whether or not the app was in the
// background.
void MultiGameScene::onKDSocketI_Error(engine::SIOClient*, const std::string&)
{
    release();
    showServerClosePopup();
}

// Nothing to do: the connection is taken over from the waiting room, not opened here.
void MultiGameScene::onKDSocketI_Connect(engine::SIOClient*) {}

// Unnamed messages are ignored; the race listens to named events, which arrive through
// onKDSocketI_fireEventToScript.
void MultiGameScene::onKDSocketI_Message(engine::SIOClient*, const std::string&) {}

void MultiGameScene::startActionPauseFalse()
{
    // Coming back twice in quick succession must not leave the first countdown running, so it
    // starts afresh. This stops every other action on the layer itself too. A close 0.4 seconds
    // after the return shows the time-out notice, one after 1.5 seconds the plain one.
    stopAllActions();
    // A close within a second of coming back still counts as the time-out.
    runAction(engine::Sequence::create({
        engine::DelayTime::create(1.0f),
        engine::CallFunc::create([]() { KDEnvironment::getInstance()->wentToBackground = false; }),
    }));
}

// The coin layers cover everything, the race included.
void MultiGameScene::inAppBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    // The pointer goes in as well as coming back, so openOn can see a layer opened earlier;
    // onInAppLayerClose sets it to null again.
    m_inAppLayer = InAppLayer::openOn(this, this, this, 7003, m_inAppLayer, kTopMostZOrder);
}

void MultiGameScene::freeBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    m_offerLayer = OfferLayer::openOn(this, this, this, 7002, m_offerLayer, kTopMostZOrder);
}

void MultiGameScene::onOfferLayerClose()
{
    // The layer is not owned, so the pointer is dropped as soon as it closes and the next opening
    // starts from null. Only this coin layer asks the platform for a point check afterwards; the
    // shop does not.
    m_offerLayer = nullptr;
    buttonEnable();
    KDEnvironment::getInstance()->setCurSceneScreen(screenUnderCoinLayers());
    KDEnvironment::JniOfferWallPointCheck();
}

void MultiGameScene::onInAppLayerClose()
{
    m_inAppLayer = nullptr;
    // Under the podium this changes nothing, and the screen number set next is then 7005 instead
    // of 7001.
    buttonEnable();
    KDEnvironment::getInstance()->setCurSceneScreen(screenUnderCoinLayers());
}

int MultiGameScene::screenUnderCoinLayers() const
{
    // The last question can be won while a coin layer is open: the podium is then what is left under it.
    return m_resultShown ? 7005 : 7001;
}

// The question scene's purchases: the confirmation popups, the server call
// that charges the coins, the dialogs that show a bought answer or hint, and
// the coin buttons. The layout and the question cycle are in GameScene.cpp.
#include "single/GameScene.h"

#include "app/KDEnvironment.h"
#include "app/KDUtils.h"
#include "net/MemberInfo.h"
#include "net/StageInfoItem.h"
#include "app/KDLabelFit.h"
#include "app/KDSceneParts.h"
#include "coins/InAppLayer.h"
#include "coins/OfferLayer.h"
#include "widgets/KDPopup.h"

#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"

using namespace KDSceneParts;

namespace {

// Shown in two cases: when confirmPurchase refuses locally, and when the server's reply carries
// code -100.
const char* const kCoinsShortMessage = "코인이 부족합니다. 충전 후 재시도 해주세요.";

// The bought text stays between the panel's title and its close button.
constexpr float kBoughtTextFontSize = 50;
// The area and the two font sizes go together into KDLabelFit::setTextWithin; a change of panel
// image may need all three adjusted.
const engine::Size kBoughtTextArea(500, 130);
constexpr float kBoughtTextMinFontSize = 24;

} // namespace

// Once m_answerShown is set, a press reopens the dialog without a request or a charge; until then
// it goes through the confirmation popup. The screen number 3002 set here is put back to 3001 by
// the cancel, failure and close paths.
void GameScene::answerBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    KDEnvironment::getInstance()->setCurSceneScreen(3002);
    if (m_answerShown) {
        // The dialog does not switch the buttons off itself. On the purchase path the popup has
        // already done so, but here nothing has.
        buttonDisable();
        showAnswerDialog();
    } else {
        showAnswerDialogInfo();
    }
}

// Works as answerBtnCallBack does, but with its own flag, so buying the hint does not unlock the
// answer or the other way round.
void GameScene::hintBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    KDEnvironment::getInstance()->setCurSceneScreen(3005);
    if (m_hintShown) {
        buttonDisable();
        showHintDialog();
    } else {
        showHintDialogInfo();
    }
}

// The popup's tag travels back through onKDPopupOk or onKDPopupCancel and tells confirmPurchase
// what is being bought.
void GameScene::showAnswerDialogInfo()
{
    buttonDisable();
    removePopup();
    m_popup = KDPopup::create();
    // The price is written out in the text, so a change of kAnswerPrice has to be made here as
    // well; the same holds for kHintPrice in the hint popup.
    m_popup->show("정답보기", "코인 15개를 사용하여 정답을 보시겠습니까?", "아니요", "예", this, kAnswerPopupTag);
    addChild(m_popup, kDialogZOrder);
}

void GameScene::showHintDialogInfo()
{
    buttonDisable();
    removePopup();
    m_popup = KDPopup::create();
    m_popup->show("힌트보기", "코인 10개를 사용하여 힌트를 보시겠습니까?", "아니요", "예", this, kHintPopupTag);
    addChild(m_popup, kDialogZOrder);
}

// Does nothing when no popup is up, so callers need not check first.
void GameScene::removePopup()
{
    if (!m_popup)
        return;
    KDPopup* popup = m_popup;
    // Cleared before the removal, so the member never points at a popup that has left the layer.
    m_popup = nullptr;
    popup->removeFromParent();
}

void GameScene::onKDPopupOk(int tag)
{
    // The popup has removed itself.
    m_popup = nullptr;
    // The buttons stay off from here until the bought text is closed or the purchase is refused or
    // fails.
    confirmPurchase(tag);
}

void GameScene::onKDPopupCancel(int tag)
{
    m_popup = nullptr;
    KDEnvironment::getInstance()->setCurSceneScreen(3001);
    if (tag == kAnswerPopupTag || tag == kHintPopupTag)
        buttonEnable();
}

void GameScene::onKDPopupDone(int) {}

// A second way into the same purchase, for an environment alert carrying one of the popup tags;
// alerts with other tags are ignored.
void GameScene::onKDEnvironmentAlertDone(int tag)
{
    if (tag != kAnswerPopupTag && tag != kHintPopupTag)
        return;
    KDUtils::playEffect(kClickSound);
    confirmPurchase(tag);
}

void GameScene::onKDEnvironmentAlertCancel(int tag)
{
    if (tag != kAnswerPopupTag && tag != kHintPopupTag)
        return;
    KDUtils::playEffect(kClickSound);
    KDEnvironment::getInstance()->setCurSceneScreen(3001);
    buttonEnable();
}

// A balance equal to the price is enough. With 12 coins a hint passes (12 >= 10) and sends the
// request, while an answer (12 < 15) falls through to the toast, and the buttons come back on. An
// unknown tag returns before either.
void GameScene::confirmPurchase(int tag)
{
    // The server owns the balance and charges it; this only refuses early.
    if (tag == kAnswerPopupTag) {
        if (MemberInfo::Coin >= kAnswerPrice) {
            DoUpdateShowAnswer(kAnswerRequestType);
            return;
        }
    } else if (tag == kHintPopupTag) {
        if (MemberInfo::Coin >= kHintPrice) {
            DoUpdateShowAnswer(kHintRequestType);
            return;
        }
    } else {
        return;
    }
    KDUtils::showToast(kCoinsShortMessage, TOAST_BOTTOM);
    buttonEnable();
    KDEnvironment::getInstance()->setCurSceneScreen(3001);
}

void GameScene::DoUpdateShowAnswer(int type)
{
    // The previous request is destroyed before its successor is made, so this layer holds at most
    // one at a time.
    m_showAnswerRequest.reset();
    m_progressSprite->setVisible(true);
    // Set before execute, so that a reply arriving during that call would still have the last word
    // on the flag and the progress sprite.
    m_purchasing = true;
    m_showAnswerRequest = std::make_unique<Sp_UpdateShowAnswer>();
    m_showAnswerRequest->setDelegate(this);
    m_showAnswerRequest->execute(KDEnvironment::getInstance()->getMemberID().c_str(), type);
}

// The buttons are not enabled here: the dialog opens over the scene, and closeBoughtTextDialog
// turns them on again.
void GameScene::onSp_UpdateShowAnswerSuccess(int type)
{
    m_purchasing = false;
    m_progressSprite->setVisible(false);
    updateCoin();
    if (type == kAnswerRequestType) {
        // Set before the dialog opens; from now on the answer button shows the text again without
        // a new purchase.
        m_answerShown = true;
        showAnswerDialog();
    } else if (type == kHintRequestType) {
        m_hintShown = true;
        showHintDialog();
    }
}

// The shown flags stay as they were, so the next press asks for confirmation again. Code -100 gets
// the coin message even though the local balance passed the early check; other codes get the
// communication error.
void GameScene::onSp_UpdateShowAnswerFail(int code)
{
    m_purchasing = false;
    KDEnvironment::getInstance()->setCurSceneScreen(3001);
    m_progressSprite->setVisible(false);
    buttonEnable();
    KDUtils::showToast(code == -100 ? kCoinsShortMessage : "통신 중 오류가 발생하였습니다. 재시도 해주세요.",
                       TOAST_BOTTOM);
}

void GameScene::showAnswerDialog()
{
    const StageInfoItem* item = currentItem();
    // m_questionIndex counts the questions already put on screen, so the third question (index 3)
    // reads entry 2. Without a catalogue item the dialog opens with empty text.
    showBoughtTextDialog(kAnswerDialogTag, "images/game/game_answer_dialog_bg.png",
                         item ? entryOf(item->AnswerList, m_questionIndex - 1) : std::string(),
                         &GameScene::answerDialogCloseBtnCallBack);
}

void GameScene::showHintDialog()
{
    const StageInfoItem* item = currentItem();
    showBoughtTextDialog(kHintDialogTag, "images/game/game_hint_dialog_bg.png",
                         item ? entryOf(item->HintList, m_questionIndex - 1) : std::string(),
                         &GameScene::hintDialogCloseBtnCallBack);
}

// Shared by both dialogs; they differ in tag, panel image, text and the method the close button
// calls.
void GameScene::showBoughtTextDialog(int dialogTag, const char* panelImage, const std::string& text,
                                     void (GameScene::*closeAction)(engine::Ref*))
{
    // One dialog at a time: a second press while it is up replaces it.
    removeChildByTag(dialogTag, true);

    auto* dimmer = engine::LayerColor::create({0, 0, 0, 190});
    // The dimmer carries the tag and everything else hangs below it, so removing that one child
    // takes the whole dialog down.
    addChild(dimmer, kDialogZOrder, dialogTag);

    engine::Sprite* panel = engine::Sprite::create(panelImage);
    panel->setPosition(m_winWidth / 2, m_winHeight / 2);
    dimmer->addChild(panel);
    const engine::Size panelSize = panel->getContentSize();

    engine::Label* label = engine::Label::create("", kGameFont, kBoughtTextFontSize, engine::Size(),
                                                 engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    // The label was created empty because its text is set here, together with the area and the
    // font size limits.
    KDLabelFit::setTextWithin(label, text, kBoughtTextArea, kBoughtTextFontSize, kBoughtTextMinFontSize);
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->setTextColor({255, 255, 255, 255});
    // Measured within the panel, not the window, so half the panel's size centres the text.
    label->setPosition(panelSize.width / 2, panelSize.height / 2);
    panel->addChild(label);

    // The lambda copies closeAction because it runs long after this function has returned. The
    // button sits below this layer in the tree.
    auto* close = engine::MenuItemImage::create(
        "images/game/game_answer_dialog_btn_n.png", "images/game/game_answer_dialog_btn_s.png",
        [this, closeAction](engine::Ref* sender) { (this->*closeAction)(sender); });
    close->setAnchorPoint(engine::Vec2(0.5f, 0));
    close->setPosition(panelSize.width / 2, 37);
    engine::Menu* menu = engine::Menu::create({close});
    menu->setPosition(0, 0);
    panel->addChild(menu);
}

void GameScene::answerDialogCloseBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    closeBoughtTextDialog(kAnswerDialogTag);
}

void GameScene::hintDialogCloseBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    closeBoughtTextDialog(kHintDialogTag);
}

// Both close buttons end here. The popup goes before the buttons come back on, so no confirmation
// is left over a working screen.
void GameScene::closeBoughtTextDialog(int dialogTag)
{
    KDEnvironment::getInstance()->setCurSceneScreen(3001);
    removeChildByTag(dialogTag, true);
    // The back key closes through here also while the confirmation is still
    // up; it must not stay over a screen whose buttons work again.
    removePopup();
    buttonEnable();
}

void GameScene::updateCoin()
{
    m_coinLabel->setString(coinText());
}

// The current pointer goes in and the returned one replaces it; onOfferLayerClose resets it to
// null, so a later press does not pass on a closed layer.
void GameScene::freeBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    m_offerLayer = OfferLayer::openOn(this, this, this, 3003, m_offerLayer, kTopMostZOrder);
}

void GameScene::inAppBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    m_inAppLayer = InAppLayer::openOn(this, this, this, 3004, m_inAppLayer, kTopMostZOrder);
}

// The coin label is refreshed by the credits themselves, not here.
void GameScene::onOfferLayerClose()
{
    m_offerLayer = nullptr;
    buttonEnable();
    KDEnvironment::getInstance()->setCurSceneScreen(3001);
    // Done only after the offer layer; closing the in-app layer makes no such check.
    KDEnvironment::JniOfferWallPointCheck();
}

void GameScene::onInAppLayerClose()
{
    // Reset for the same reason as m_offerLayer: inAppBtnCallBack hands this pointer to the next
    // openOn.
    m_inAppLayer = nullptr;
    buttonEnable();
    KDEnvironment::getInstance()->setCurSceneScreen(3001);
}

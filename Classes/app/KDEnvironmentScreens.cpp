// KDEnvironment's screen-code table: what the back key does, which buttons
// the wait overlay switches off, and where the house offerwall's install
// credit goes. A code the table does not name does nothing.

#include "app/KDButtonSwitchable.h"
#include "app/KDEnvironment.h"
#include "app/SceneTags.h"
#include "coins/InAppLayer.h"
#include "coins/KDOfferwallLayer.h"
#include "coins/OfferLayer.h"
#include "multi/MultiGameScene.h"
#include "multi/MultiWaitingScene.h"
#include "single/GameScene.h"
#include "single/ResultScene.h"
#include "single/StageScene.h"
#include "start/MainScene.h"
#include "start/Start.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/CompositeActions.h"
#include "engine/scene/actions/IntervalActions.h"

#include <climits>

namespace {

// A row of the wait overlay: the screen's main layer, and the overlay on it
// whose buttons are switched (none: the main layer's own).
struct WaitRow {
    int code;
    int mainLayerTag;
    const char* overlayClass;
};

constexpr WaitRow kWaitRows[] = {
    {1001, 1001, nullptr},      {2001, 2001, nullptr},      {2002, 2001, "OfferLayer"}, {2003, 2001, "InAppLayer"},
    {3001, 3001, nullptr},      {3003, 3001, "OfferLayer"}, {3004, 3001, "InAppLayer"}, {4001, 4001, nullptr},
    {6001, 6001, nullptr},      {6002, 6001, "OfferLayer"}, {6003, 6001, "InAppLayer"}, {7001, 7001, nullptr},
    {7002, 7001, "OfferLayer"}, {7003, 7001, "InAppLayer"},
};

const WaitRow* waitRowFor(int code)
{
    for (const WaitRow& row : kWaitRows)
        if (row.code == code)
            return &row;
    return nullptr;
}

engine::Node* mainLayer(int tag)
{
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    return scene ? scene->getChildByTag(tag) : nullptr;
}

// The first overlay of that class on the main layer with `layerTag`, or null.
template <typename Overlay>
Overlay* overlayOn(int layerTag, const char* className)
{
    engine::Node* layer = mainLayer(layerTag);
    if (!layer)
        return nullptr;
    for (engine::Node* child : layer->getChildren())
        if (child->getClassName() == className)
            return dynamic_cast<Overlay*>(child);
    return nullptr;
}

void closeOfferLayerOn(int layerTag)
{
    if (auto* offer = overlayOn<OfferLayer>(layerTag, "OfferLayer"))
        offer->btnCloseCallBack(nullptr);
}

void closeShopOn(int layerTag)
{
    if (auto* shop = overlayOn<InAppLayer>(layerTag, "InAppLayer"))
        shop->btnCloseCallBack(nullptr);
}

// The layer or overlay whose buttons the row switches; null when it is not showing.
KDButtonSwitchable* buttonsOf(engine::Node* layer, const WaitRow& row)
{
    if (!row.overlayClass)
        return dynamic_cast<KDButtonSwitchable*>(layer);
    for (engine::Node* child : layer->getChildren())
        if (child->getClassName() == row.overlayClass)
            return dynamic_cast<KDButtonSwitchable*>(child);
    return nullptr;
}

} // namespace

void KDEnvironment::showProgress()
{
    const WaitRow* row = waitRowFor(m_curSceneScreen);
    if (!row)
        return;
    engine::Node* layer = mainLayer(row->mainLayerTag);
    if (!layer)
        return;
    if (KDButtonSwitchable* buttons = buttonsOf(layer, *row))
        buttons->buttonDisable();
    if (layer->getChildByTag(kProgressTag))
        return;
    engine::Sprite* spinner = engine::Sprite::create("images/progress_img.png");
    const engine::Size window = engine::Director::getInstance().getWinSize();
    spinner->setPosition(window.width / 2, window.height / 2);
    spinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 260.0f)));
    layer->addChild(spinner, INT_MAX, kProgressTag);
}

void KDEnvironment::hideProgress()
{
    const WaitRow* row = waitRowFor(m_curSceneScreen);
    if (!row)
        return;
    engine::Node* layer = mainLayer(row->mainLayerTag);
    if (!layer)
        return;
    if (KDButtonSwitchable* buttons = buttonsOf(layer, *row))
        buttons->buttonEnable();
    layer->removeChildByTag(kProgressTag, true);
}

void KDEnvironment::backPressed()
{
    switch (m_curSceneScreen) {
    case 1001:
        JniAppExit();
        return;

    // Screens where the back key is deliberately ignored: the nickname layer,
    // the house offerwalls, the recommended-app popup, the matching screen.
    case 1002:
    case 2004:
    case 3006:
    case 5002:
    case 6006:
    case 6007:
    case 7007:
        return;

    case 2001:
        if (mainLayer(kTagStageScene))
            engine::Director::getInstance().replaceScene(MainScene::createScene());
        return;
    case 3001:
        if (mainLayer(kTagGameScene))
            engine::Director::getInstance().replaceScene(StageScene::createScene(StageScene::kEntryPlain));
        return;
    case 4001:
        // Leaving while the stage update runs would drop the server's new stage.
        if (auto* result = dynamic_cast<ResultScene*>(mainLayer(kTagResultScene)); result && !result->isUpdating())
            engine::Director::getInstance().replaceScene(StageScene::createScene(StageScene::kEntryPlain));
        return;
    // While a purchase runs the server may already have taken the coins: the
    // press waits for the reply, which shows what was bought.
    case 3002:
        if (auto* game = dynamic_cast<GameScene*>(mainLayer(kTagGameScene)); game && !game->isPurchasing())
            game->answerDialogCloseBtnCallBack(nullptr);
        return;
    case 3005:
        if (auto* game = dynamic_cast<GameScene*>(mainLayer(kTagGameScene)); game && !game->isPurchasing())
            game->hintDialogCloseBtnCallBack(nullptr);
        return;
    case 5001:
        // The notice image of the start popups: the back key is its close button.
        if (auto* menu = dynamic_cast<MainScene*>(mainLayer(kTagMainScene)); menu && menu->getStart())
            menu->getStart()->closeBtnCallBack(nullptr);
        return;
    case 6001:
        if (auto* room = dynamic_cast<MultiWaitingScene*>(mainLayer(kTagMultiWaitingScene)))
            room->callMain();
        return;
    case 6005:
        if (auto* room = dynamic_cast<MultiWaitingScene*>(mainLayer(kTagMultiWaitingScene)))
            room->hideFriendInvi();
        return;
    case 7001:
        if (auto* race = dynamic_cast<MultiGameScene*>(mainLayer(kTagMultiGameScene)))
            race->showPopupMainCall();
        return;
    case 7004:
        if (auto* race = dynamic_cast<MultiGameScene*>(mainLayer(kTagMultiGameScene)))
            race->exitGame();
        return;
    case 7005:
        if (auto* race = dynamic_cast<MultiGameScene*>(mainLayer(kTagMultiGameScene)))
            race->resultDoneBtnCallBack(nullptr);
        return;
    case 7006:
        if (auto* race = dynamic_cast<MultiGameScene*>(mainLayer(kTagMultiGameScene)))
            race->onKDPopupCancel(MultiGameScene::kLeavePopupTag);
        return;

    // The coin layers close as their close buttons would, also over the
    // waiting room and the multiplayer game.
    case 2002:
        closeOfferLayerOn(kTagStageScene);
        return;
    case 3003:
        closeOfferLayerOn(kTagGameScene);
        return;
    case 6002:
        closeOfferLayerOn(kTagMultiWaitingScene);
        return;
    case 7002:
        closeOfferLayerOn(kTagMultiGameScene);
        return;
    case 2003:
        closeShopOn(kTagStageScene);
        return;
    case 3004:
        closeShopOn(kTagGameScene);
        return;
    case 6003:
        closeShopOn(kTagMultiWaitingScene);
        return;
    case 7003:
        closeShopOn(kTagMultiGameScene);
        return;

    default:
        return;
    }
}

void KDEnvironment::installCheckCoinUpdate()
{
    int layerTag = 0;
    switch (m_curSceneScreen) {
    case 2004:
        layerTag = 2001;
        break;
    case 3006:
        layerTag = 3001;
        break;
    case 6007:
        layerTag = 6001;
        break;
    case 7007:
        layerTag = 7001;
        break;
    default:
        return;
    }
    // The house offerwall is reached through the screen's free-coin layer.
    auto* offer = overlayOn<OfferLayer>(layerTag, "OfferLayer");
    if (!offer || !offer->getKDOfferwallLayer())
        return;
    offer->getKDOfferwallLayer()->DoKDOfferwallCoinUpdate();
}

void KDEnvironment::exit()
{
    engine::Director::getInstance().end();
}

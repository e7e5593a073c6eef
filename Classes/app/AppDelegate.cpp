/*
 * Starts the game on the loading scene, pauses and resumes the engine as the app leaves and
 * returns, and tears down shared state at the end. The background and foreground paths find the
 * multiplayer screens by their layer tags on the running scene, so a screen that is not running is
 * left alone. No state is kept here; it goes to the director and the KDEnvironment singleton.
 */
#include "app/AppDelegate.h"

#include "app/KDBase64.h"
#include "app/KDEnvironment.h"
#include "app/KDUtils.h"
#include "app/SceneTags.h"
#include "multi/KDSocketIO.h"
#include "multi/MultiGameScene.h"
#include "multi/MultiWaitingScene.h"
#include "net/GameStores.h"
#include "start/IntroScene.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"

namespace {

engine::Node* runningSceneLayer(int layerTag)
{
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    return scene ? scene->getChildByTag(layerTag) : nullptr;
}

bool runningSceneHas(int layerTag)
{
    return runningSceneLayer(layerTag) != nullptr;
}

} // namespace

bool AppDelegate::applicationDidFinishLaunching()
{
    engine::Director& director = engine::Director::getInstance();
    // A view that is already set is kept. One must exist before the design resolution is set
    // below, because getView() is dereferenced there.
    if (!director.getView())
        director.setView(engine::View::create("Brightleaf", engine::Size(kDesignWidth, kDesignHeight)));
    director.setDisplayStats(false);
    director.setAnimationInterval(kFrameInterval);
    director.getView()->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::ShowAll);

    director.runWithScene(IntroScene::createScene());
    return true;
}

// Raises wentToBackground for the multiplayer screens; applicationWillEnterForeground does not
// lower it again.
void AppDelegate::applicationDidEnterBackground()
{
    engine::Director::getInstance().stopAnimation();

    // The multiplayer screens read this when their connection closes: a close
    // after a stay in the background is a time-out, not the server leaving.
    if (runningSceneHas(kTagMultiWaitingScene) || runningSceneHas(kTagMultiGameScene))
        KDEnvironment::getInstance()->wentToBackground = true;
}

void AppDelegate::applicationWillEnterForeground()
{
    engine::Director::getInstance().startAnimation();

    // Offerwall points earned while away come back through NativeJniOfferCoinUpdate.
    KDEnvironment::JniOfferWallPointCheck();

    // A missing scene or layer gives null, and dynamic_cast of null is null, so the call is
    // skipped.
    if (auto* room = dynamic_cast<MultiWaitingScene*>(runningSceneLayer(kTagMultiWaitingScene)))
        room->startActionPauseFalse();
    if (auto* race = dynamic_cast<MultiGameScene*>(runningSceneLayer(kTagMultiGameScene)))
        race->startActionPauseFalse();
}

void AppDelegate::releaseGameState()
{
    KDSocketIO::releaseInstance();
    KDEnvironment::releaseInstance();
    KDUtils::releaseInstance();
    KDBase64::releaseInstance();
    resetGameStores();
}

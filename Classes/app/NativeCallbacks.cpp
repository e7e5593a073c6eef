/*
 * Entry points that carry events from the Java side into the game. Game start goes to the intro
 * layer of the running scene, if that layer is present; the other functions hand their arguments
 * unchanged to the KDEnvironment singleton. Nothing is kept here between calls, so what an event
 * does depends on the scene and the singleton at that moment.
 */
#include "app/NativeCallbacks.h"

#include "app/KDEnvironment.h"
#include "start/IntroScene.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

void NativeJniGameStart()
{
    // Only the loading scene (its layer under tag 1000) starts the chain; on
    // any other screen the call is late and changes nothing.
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (!scene)
        return;
    // The cast gives null for a missing child as well as for one of another type.
    if (auto* intro = dynamic_cast<IntroScene*>(scene->getChildByTag(IntroScene::kTag)))
        intro->initStart();
}

void NativeJniAlertDialogDone(int tag)
{
    KDEnvironment::getInstance()->alertDone(tag);
}

void NativeJniAlertDialogCancel(int tag)
{
    KDEnvironment::getInstance()->alertCancel(tag);
}

void NativeJniOfferCoinUpdate(int coins, const std::string& message)
{
    KDEnvironment::getInstance()->offerCoinUpdate(coins, message);
}

void NativeJniInAppCoinUpdate(const std::string& productId)
{
    KDEnvironment::getInstance()->inAppCoinUpdate(productId);
}

void NativeJniInAppShowProgress()
{
    KDEnvironment::getInstance()->showProgress();
}

void NativeJniInAppHideProgress()
{
    KDEnvironment::getInstance()->hideProgress();
}

void NativeJniOnBackPressed()
{
    KDEnvironment::getInstance()->backPressed();
}

void NativeJniInstallCheckCoinUpdate()
{
    KDEnvironment::getInstance()->installCheckCoinUpdate();
}

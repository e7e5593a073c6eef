/*
 * Maps the current screen code to the layer that shows coins and has it redraw the balance. A code
 * without such a layer maps to 0, which ends the refresh before the scene is looked up; 3004, for
 * instance, leads to layer 3001.
 */
#include "coins/KDCoinRefresh.h"

#include "app/KDEnvironment.h"
#include "coins/KDCoinDisplay.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace KDCoinRefresh {

int sceneTagForCredit(int screenCode)
{
    switch (screenCode) {
    case 2001:
    case 2002:
    case 2003:
        return 2001;
    case 3001:
    case 3002:
    case 3003:
    case 3004:
        return 3001;
    case 6001:
    case 6002:
    case 6003:
        return 6001;
    case 7001:
    case 7002:
    case 7003:
        return 7001;
    default:
        return 0;
    }
}

void refreshScene(int sceneTag)
{
    if (sceneTag == 0)
        return;
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (!scene)
        return;
    // A missing layer and one without a coin label both give null here.
    if (auto* display = dynamic_cast<KDCoinDisplay*>(scene->getChildByTag(sceneTag)))
        display->updateCoin();
}

void refreshAfterCredit()
{
    refreshScene(sceneTagForCredit(KDEnvironment::getInstance()->getCurSceneScreen()));
}

} // namespace KDCoinRefresh

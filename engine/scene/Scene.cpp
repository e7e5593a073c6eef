/*
 * Builds an autoreleased scene root whose size is read from the director once, when `init` runs.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Director.h"

namespace engine {

Scene* Scene::create()
{
    auto* scene = new Scene();
    return finishCreate(scene, scene->init());
}

bool Scene::init()
{
    setAnchorPoint(Vec2(0, 0));
    setContentSize(Director::getInstance().getWinSize());
    return true;
}

} // namespace engine

/*
 * Builds a layer sized from the director's window size at init; a later view change does not
 * resize it.
 */
#include "engine/scene/Layer.h"

#include "engine/scene/Director.h"

namespace engine {

Layer* Layer::create()
{
    auto* layer = new Layer();
    return finishCreate(layer, layer->init());
}

bool Layer::init()
{
    setAnchorPoint(Vec2(0, 0));
    setContentSize(Director::getInstance().getWinSize());
    return true;
}

} // namespace engine

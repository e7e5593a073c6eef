#include "app/KDMainLayer.h"

#include "app/KDEnvironment.h"

#include "engine/scene/Director.h"
#include "engine/scene/events/EventListener.h"

bool KDMainLayer::init()
{
    if (!engine::Layer::init())
        return false;
    const engine::Size winSize = engine::Director::getInstance().getWinSize();
    m_winWidth = winSize.width;
    m_winHeight = winSize.height;
    return true;
}

void KDMainLayer::onEnter()
{
    engine::Layer::onEnter();

    // Bound to this layer, so it only fires while the layer is in the running
    // scene and goes away with it.
    auto* listener = engine::KeyboardListener::create();
    listener->onKeyReleased = [this](engine::KeyCode keyCode, engine::Event* event) { onKeyReleased(keyCode, event); };
    engine::Director::getInstance().getEventDispatcher().addListenerWithSceneGraphPriority(listener, this);
}

void KDMainLayer::onKeyReleased(engine::KeyCode keyCode, engine::Event*)
{
    if (keyCode == engine::KeyCode::Back)
        KDEnvironment::getInstance()->backPressed();
}

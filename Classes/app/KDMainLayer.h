#pragma once

#include "engine/scene/Layer.h"
#include "engine/scene/events/KeyCode.h"

namespace engine {
class Event;
}

// The base of the main layers of the main menu, the stage selection, the
// question scene, the stage result, the waiting room and the multiplayer
// game: the back key and the window size. The loading scene and the overlays
// do not derive from it.
class KDMainLayer : public engine::Layer {
public:
    bool init() override;
    void onEnter() override;

    // The back key (code 6) runs the back action of the current screen code,
    // which may belong to an overlay rather than to this screen.
    virtual void onKeyReleased(engine::KeyCode keyCode, engine::Event* event);

protected:
    KDMainLayer() = default;

    float m_winWidth = 0;
    float m_winHeight = 0;
};

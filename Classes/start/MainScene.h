#pragma once

#include "app/KDMainLayer.h"

namespace engine {
class Menu;
class Ref;
class Scene;
} // namespace engine

// The main menu: the single-player and multiplayer start buttons and the
// notice button over the menu's background.
//
// This first cut lays out the background and the three buttons; the strip of
// the maker's apps, the start popups, the review prompt and the screens the
// start buttons open are added as those parts of the game land.
class MainScene : public KDMainLayer {
public:
    static constexpr int kTag = 1001;

    // A scene holding the layer under tag 1001.
    static engine::Scene* createScene();
    static MainScene* create();

    bool init() override;

    void startBtnCallBack(engine::Ref* sender);
    void startBtnCallBack2(engine::Ref* sender);
    void noticeBtnCallBack(engine::Ref* sender);

    void buttonEnable();
    void buttonDisable();

protected:
    MainScene();

private:
    engine::Menu* m_menu = nullptr; // not owned; a child of this layer
};

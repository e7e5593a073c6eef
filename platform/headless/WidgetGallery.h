#pragma once

#include "app/KDButtonSwitchable.h"
#include "app/KDEnvironmentAlertDelegate.h"

#include "engine/scene/Layer.h"
#include "engine/scene/ui/EditBox.h"

namespace engine {
class Label;
class Menu;
class Scene;
} // namespace engine

// One screen of the engine's widgets, run instead of the game with
// --widget-gallery: a button, a button that opens a native dialog and an edit
// box, with a status line that tells what each last did. It lets the driver
// (and whoever works on it) be tried against every kind of input without
// playing through the game's screens. The layer sits under the main menu's
// tag, so the wait overlay and the back key treat it as the main menu.
class WidgetGallery : public engine::Layer,
                      public KDButtonSwitchable,
                      public KDEnvironmentAlertDelegate,
                      public engine::EditBoxDelegate {
public:
    static constexpr int kTag = 1001;
    static constexpr int kAlertTag = 7;

    static engine::Scene* createScene();
    static WidgetGallery* create();
    bool init() override;

    void buttonEnable() override;
    void buttonDisable() override;

    void onKDEnvironmentAlertDone(int tag) override;
    void onKDEnvironmentAlertCancel(int tag) override;

    void editBoxEditingDidBegin(engine::EditBox* box) override;
    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::EditBox* box) override;
    void editBoxEditingDidEnd(engine::EditBox* box) override;

private:
    WidgetGallery() = default;
    void setStatus(const std::string& text);

    engine::Label* m_status = nullptr; // not owned; a child of this layer
    engine::Menu* m_menu = nullptr;    // not owned; a child of this layer
    int m_taps = 0;
};

/*
 * Passes the platform's input and questions on to the engine. Touches, the back key and scene
 * queries go to the Director, while typing goes to the EditBox that is being edited. Apart from
 * the screenshot's renderer and its change count nothing is kept here, so each call acts on
 * whatever scene or box is current.
 */
#include "platform/headless/EngineControls.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace EngineControls {

engine::Node* runningScene()
{
    return engine::Director::getInstance().getRunningScene();
}

void touch(TouchPhase phase, engine::Vec2 point)
{
    // Indexed by the value of our own TouchPhase, so the order must follow that enum: Ended is 2
    // and picks the third entry.
    static constexpr engine::TouchPhase kPhases[] = {engine::TouchPhase::Began, engine::TouchPhase::Moved,
                                                     engine::TouchPhase::Ended, engine::TouchPhase::Cancelled};
    engine::Director::getInstance().dispatchTouchInDesign(kPhases[static_cast<int>(phase)], point);
}

bool dispatchBackKey()
{
    return engine::Director::getInstance().dispatchKeyPress(engine::KeyCode::Back);
}

bool actionsRunning()
{
    return engine::Director::getInstance().hasRunningActionOnShownNode();
}

} // namespace EngineControls

#include "engine/render/Renderer.h"

#include <climits>
#include <cstdint>
#include "engine/scene/ui/EditBox.h"

namespace EngineControls {

bool typeText(const std::string& text)
{
    return engine::EditBox::keyboardReplaceText(text);
}

bool endEditing(bool reportReturn)
{
    return engine::EditBox::keyboardEndEditing(reportReturn ? engine::EditBoxEndAction::Return
                                                            : engine::EditBoxEndAction::Unknown);
}

bool saveScreenshot(const std::string& path, int& width, int& height)
{
    // The frame is drawn again only when something visible changed since the
    // last screenshot: an idle screen costs nothing to shoot twice.
    static engine::Renderer renderer;
    // Starts at a value the counter will not have, so the first screenshot is drawn.
    static uint64_t drawnChanges = UINT64_MAX;
    engine::Director& director = engine::Director::getInstance();
    if (director.getVisualChangeCount() != drawnChanges) {
        drawnChanges = director.getVisualChangeCount();
        renderer.invalidate();
    }
    renderer.renderFrame([&director](engine::Canvas& canvas) {
        // Opaque black goes down first, so places the scene does not cover show neither
        // transparency nor the previous frame.
        canvas.clear(engine::Color4B(0, 0, 0, 255));
        director.drawScene(canvas);
    });
    // Set before the save, so the size is filled in even when writing fails.
    width = renderer.frame().width();
    height = renderer.frame().height();
    return renderer.frame().savePng(path);
}

} // namespace EngineControls

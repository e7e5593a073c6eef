#pragma once

#include "engine/render/Canvas.h"
#include "engine/render/Renderer.h"
#include "engine/draw/SceneRenderer.h"
#include "platform/desktop/HostOverlay.h"
#include "platform/desktop/TextEntry.h"
#include "platform/headless/Driver.h"
#include "platform/headless/FrameRunner.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace engine {
class EditBox;
}
class Host;
class SdlWindow;
union SDL_Event;

// Runs the engine in real time in the window: at most 60 frames a second,
// each one the input that arrived, the engine's frame with the real time that
// passed, and the frame shown again only when something in it changed. The
// mouse is the finger, Escape and the mouse's back button are the back key,
// the keyboard types into the edit box being edited.
class WindowRunner : public FrameRunner {
public:
    WindowRunner(Host& host, SdlWindow& window, Driver::LifecycleHandler lifecycle);
    ~WindowRunner() override;
    WindowRunner(const WindowRunner&) = delete;
    WindowRunner& operator=(const WindowRunner&) = delete;

    // One frame, then the input that arrives until the next one is due.
    void runFrame() override;
    double time() const override;
    // The game ended its loop, the Java activity was asked to exit, or the window was closed.
    bool ended() const override;

    uint64_t framesShown() const { return m_framesShown; }

private:
    enum class TouchOwner { None, Game, Overlay };

    void handleEvent(const SDL_Event& event);
    void handleWindowEvent(const SDL_Event& event);
    void pressBack();
    void switchLayout(bool bySpace);
    void paste(const std::string& text);
    void scrollWheel(float dx, float dy, bool flipped);
    void mouseDown(int x, int y);
    void mouseMoved(int x, int y);
    void mouseUp(int x, int y);
    void cancelTouch();
    void onKeyboard(const engine::EditBox* box, bool opened);
    void showFrame();
    // Waits for input until the next frame is due.
    void waitForNextFrame();

    Host& m_host;
    SdlWindow& m_window;
    Driver::LifecycleHandler m_lifecycle;
    engine::Renderer m_renderer;
    engine::SceneRenderer m_sceneRenderer{m_renderer};
    // The game frame with the overlay drawn over it.
    engine::Canvas m_composed{engine::Renderer::kFrameWidth, engine::Renderer::kFrameHeight};
    HostOverlay m_overlay;
    TextEntry m_textEntry;

    using Clock = std::chrono::steady_clock;
    Clock::time_point m_lastFrame;
    Clock::time_point m_nextFrame;
    TouchOwner m_touchOwner = TouchOwner::None;
    bool m_overlayChanged = true;
    bool m_needsPresent = true;
    bool m_closed = false;
    bool m_minimised = false;
    bool m_swallowSpace = false;
    uint64_t m_framesShown = 0;
};

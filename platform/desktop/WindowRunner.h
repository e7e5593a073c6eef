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
#include <optional>
#include <string>

namespace engine {
class EditBox;
}
class Host;
class SdlWindow;
union SDL_Event;

// Runs the engine in real time in the window: at most 60 frames a second,
// each one the input that arrived, the engine's frame with the real time that
// passed, and the frame shown again only when something in it changed. While
// the game is still (no action runs, no timer is due within a frame, nothing
// waits for the engine thread) the window's own loop sleeps until input, a
// driver request, a task for the engine thread, the next timer or the caret's
// blink wakes it. The mouse is the finger, Escape and the mouse's back button
// are the back key, the keyboard types into the edit box being edited.
class WindowRunner : public FrameRunner {
public:
    WindowRunner(Host& host, SdlWindow& window, Driver::LifecycleHandler lifecycle);
    ~WindowRunner() override;
    WindowRunner(const WindowRunner&) = delete;
    WindowRunner& operator=(const WindowRunner&) = delete;

    // One frame, then the input that arrives until the next one is due: the
    // driver's frames, which keep their pace even when nothing moves.
    void runFrame() override;

    // The window's own loop: a frame, then the wait after it.
    enum class Wait {
        FramePace,      // until the next frame is due
        RestWhileStill, // as long as the game stays still, else until the next frame
    };
    void runFrameOnly();
    void waitAfterFrame(Wait wait);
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
    // How long the game stays still from now (infinity: until something
    // wakes it), or nothing while it animates.
    std::optional<double> stillFor();
    // Sleeps up to `seconds` or until woken; the game's clock catches up with
    // the time slept, and what woke it is handled.
    void sleepWhileStill(double seconds);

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

#pragma once

#include "engine/base/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class Canvas;
}

// The desktop window the game frame is shown in: SDL's video, a resizable
// window that starts at a size that fits the screen, and one streaming
// texture holding the last frame uploaded. Sizes and points are in drawable
// pixels, origin at the top left.
class SdlWindow {
public:
    // Null, with the reason in `error`, when there is no display to open a window on.
    static std::unique_ptr<SdlWindow> open(const std::string& title, std::string* error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    engine::Size pixelSize() const;
    // A mouse position in window coordinates, in drawable pixels.
    engine::Vec2 toPixels(int x, int y) const;

    // Copies the frame into the texture.
    void upload(const engine::Canvas& frame);
    // Copies one rectangle of the frame (frame pixels, rows from the top).
    void upload(const engine::Canvas& frame, int x, int y, int width, int height);
    uint64_t pixelsUploaded() const { return m_pixelsUploaded; }

    // The desktop's clipboard and its primary selection (middle-button paste).
    std::string clipboard() const;
    std::string primarySelection() const;
    // Shows the texture in `viewport`, with black bars around it.
    void present(const engine::Rect& viewport);

    // The platform keyboard opens over `area` (pixels) or closes.
    void startTextInput(const engine::Rect& area);
    void stopTextInput();

    uint64_t framesPresented() const { return m_presented; }

    // Ends a wait for the window's events; safe from any thread while the window is open.
    static void wakeUp();

private:
    struct Impl;
    explicit SdlWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
    uint64_t m_presented = 0;
    uint64_t m_pixelsUploaded = 0;
};

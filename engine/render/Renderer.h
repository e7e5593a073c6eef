#pragma once

#include "engine/render/Canvas.h"

#include <cstdint>
#include <functional>

namespace engine {

// The game frame and when to draw it. The scene graph tells the renderer when
// something visible changed; a frame with no change keeps the pixels of the
// last one and costs no drawing at all, so an idle screen uses no CPU.
class Renderer {
public:
    static constexpr int kFrameWidth = 720;
    static constexpr int kFrameHeight = 1280;

    explicit Renderer(int width = kFrameWidth, int height = kFrameHeight);

    Canvas& frame() { return m_frame; }
    const Canvas& frame() const { return m_frame; }

    // Something visible changed: the next renderFrame draws.
    void invalidate() { m_dirty = true; }
    bool needsRedraw() const { return m_dirty; }

    // Clears the frame and runs `draw` when something changed since the last
    // drawn frame; otherwise touches nothing. Returns whether it drew.
    bool renderFrame(const std::function<void(Canvas&)>& draw);

    uint64_t framesDrawn() const { return m_framesDrawn; }

private:
    Canvas m_frame;
    bool m_dirty = true;
    uint64_t m_framesDrawn = 0;
};

} // namespace engine

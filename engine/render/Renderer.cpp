/*
 * Draws the frame when it has been marked dirty, and otherwise leaves its pixels and the drawn
 * count alone.
 */
#include "engine/render/Renderer.h"

namespace engine {

Renderer::Renderer(int width, int height)
    : m_frame(width, height)
{
}

bool Renderer::renderFrame(const std::function<void(Canvas&)>& draw)
{
    if (!m_dirty)
        return false;
    // Cleared before drawing, so an invalidate() made inside draw still asks for another frame.
    m_dirty = false;
    m_frame.resetDrawState();
    m_frame.clear(Color4B(0, 0, 0, 255));
    if (draw)
        draw(m_frame);
    ++m_framesDrawn;
    return true;
}

} // namespace engine

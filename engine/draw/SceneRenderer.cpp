/*
 * Redraws the frame only when the scene pointer or the global count of visual changes differs from
 * the last call.
 */
#include "engine/draw/SceneRenderer.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

void drawNodeTree(Canvas& canvas, Node* root)
{
    // A null scene draws nothing, which leaves the frame plain black.
    if (root)
        root->visit(canvas, AffineTransform::identity());
}

bool SceneRenderer::render(Scene* scene)
{
    const unsigned long long changeCount = Node::visualChangeCount();
    if (scene != m_lastScene || changeCount != m_lastChangeCount)
        m_renderer.invalidate();
    // Remembered before drawing, so a change counted while nodes are visited triggers another draw
    // next time.
    m_lastScene = scene;
    m_lastChangeCount = changeCount;
    // The frame behind the design area is black, like the bars of show-all.
    return m_renderer.renderFrame([scene](Canvas& canvas) {
        canvas.clear(Color4B(0, 0, 0, 255));
        drawNodeTree(canvas, scene);
    });
}

void SceneRenderer::invalidate()
{
    m_renderer.invalidate();
}

} // namespace engine

#pragma once

namespace engine {

class Canvas;
class Node;
class Renderer;
class Scene;

// Draws `root` and every shown descendant into `canvas` in drawing order
// (children with a negative z-order behind their parent, the rest in front),
// with each node's world transform, displayed opacity and colour, and the
// clipping of scroll views. Coordinates are design units; the canvas maps
// them to its pixels.
void drawNodeTree(Canvas& canvas, Node* root);

// Keeps the game frame: draws the running scene into the renderer's frame
// when anything visible changed since the last call (or the scene itself
// changed), and does nothing otherwise. Returns whether it drew.
class SceneRenderer {
public:
    explicit SceneRenderer(Renderer& renderer)
        : m_renderer(renderer)
    {
    }

    bool render(Scene* scene);
    // The next render draws even if nothing changed.
    void invalidate();

private:
    Renderer& m_renderer;
    const Scene* m_lastScene = nullptr;
    unsigned long long m_lastChangeCount = ~0ull;
};

} // namespace engine

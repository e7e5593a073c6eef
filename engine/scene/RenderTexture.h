#pragma once

#include "engine/render/Canvas.h"
#include "engine/scene/Node.h"

#include <string>
#include <vector>

namespace engine {

class Texture;

// An off-screen target: a canvas of its own pixel size that nodes are drawn
// into, and a node that shows what was drawn like a sprite of that size
// (anchored at its centre, one pixel per design unit, with its displayed
// opacity and colour).
//
// Drawing into it:
//
//     target->beginWithClear(Color4B(0, 0, 0, 0));
//     target->visit(sprite);   // where the sprite is in the world
//     target->end();
//
// The target shows a window of the design space whose bottom-left corner is
// `getDesignOrigin()` (the design origin unless set): design point
// (origin.x + x, origin.y + y) lands on pixel (x, height - 1 - y) of the
// target. Read-back uses the target's pixels with (0, 0) at the top left, as
// stored (premultiplied).
class RenderTexture : public Node {
public:
    // Null when either side is not positive or the target would be larger
    // than the largest picture the engine decodes.
    static RenderTexture* create(int pixelsWide, int pixelsHigh);
    ~RenderTexture() override;

    const char* typeName() const override { return "RenderTexture"; }

    int getPixelsWide() const { return m_canvas.width(); }
    int getPixelsHigh() const { return m_canvas.height(); }

    // The design point shown at the bottom-left corner of the target.
    void setDesignOrigin(Vec2 origin);
    Vec2 getDesignOrigin() const { return m_designOrigin; }

    // Starts drawing into the target: no clip, the design window above and the
    // colour write mask that was set. Drawing outside begin/end is a mistake.
    void begin();
    void beginWithClear(Color4B color);
    // Draws `node` and its shown subtree into the target where they are in
    // the world (through the node's parents' transforms), in drawing order.
    void visit(Node* node);
    // Drawing the target itself as part of a tree stays as for every node.
    using Node::visit;
    void end();
    bool isDrawing() const { return m_drawing; }

    // Fills every writable channel with `color` (straight alpha); the mask
    // keeps the others. Allowed inside and outside begin/end.
    void clear(Color4B color);

    // Which channels the draws (and clears) of this target may change. Kept
    // until set again.
    void setColorMask(ColorMask mask);
    ColorMask getColorMask() const { return m_colorMask; }

    // The canvas behind the target, for drawing calls of its own between
    // begin and end (a collision check draws silhouettes straight onto it).
    Canvas& getCanvas() { return m_canvas; }
    const Canvas& getCanvas() const { return m_canvas; }

    Color4B pixelAt(int x, int y) const { return m_canvas.pixelAt(x, y); }
    // RGBA bytes of the rectangle (clamped to the target), rows from the top.
    std::vector<unsigned char> readPixels(int x, int y, int width, int height) const
    {
        return m_canvas.readPixels(x, y, width, height);
    }
    // The target as an RGBA PNG (straight alpha) at `fullPath`.
    bool saveToFile(const std::string& fullPath) const { return m_canvas.savePng(fullPath); }

    void draw(Canvas& canvas, const AffineTransform& nodeToWorld) const override;

protected:
    RenderTexture(int pixelsWide, int pixelsHigh);

private:
    void applyDrawState();
    // What was drawn changed: the shown picture is taken anew, and a target
    // that is on screen asks for a new frame.
    void contentChanged();
    // The picture shown when the target is drawn as a node, taken from the
    // canvas the first time it is needed after a change.
    const Texture* shownTexture() const;

    Canvas m_canvas;
    Vec2 m_designOrigin;
    ColorMask m_colorMask;
    bool m_drawing = false;
    mutable Texture* m_shown = nullptr; // retained; null when stale
};

} // namespace engine

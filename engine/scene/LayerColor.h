#pragma once

#include "engine/scene/Layer.h"

namespace engine {

// A layer filled with one colour; the colour's alpha is the node's opacity.
// A dimmed backdrop is `LayerColor::create({0, 0, 0, 190})`.
class LayerColor : public Layer {
public:
    // Covers the whole window.
    static LayerColor* create(Color4B color);
    static LayerColor* create(Color4B color, float width, float height);

    bool initWithColor(Color4B color);
    bool initWithColor(Color4B color, float width, float height);
    const char* typeName() const override { return "LayerColor"; }

    // The fill as drawn: displayed colour and displayed opacity.
    Color4B getFillColor() const;

    void draw(Canvas& canvas, const AffineTransform& nodeToWorld) const override;

protected:
    LayerColor() = default;
};

} // namespace engine

#pragma once

#include "engine/scene/Node.h"

namespace engine {

// A full-window node that screens and overlays derive from. Its content size
// is the design size (720 x 1280) and its anchor is its bottom left corner.
// A layer does not take touches by itself: overlays swallow nothing unless
// they register a listener that does.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    const char* typeName() const override { return "Layer"; }

protected:
    Layer() = default;
};

} // namespace engine

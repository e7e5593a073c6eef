#pragma once

#include "engine/scene/Node.h"

namespace engine {

// The root of what the director shows. Its content size is the design size
// and its anchor is its bottom left corner.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    const char* typeName() const override { return "Scene"; }

protected:
    Scene() = default;
};

} // namespace engine

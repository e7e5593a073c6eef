#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {
class MenuItemImage;
}

// One answer slot of the race: where its sprite stands, and the syllable
// tile sitting in it with the grid place that tile came from.
class AnswerInfoItem : public engine::Ref {
public:
    static AnswerInfoItem* create();
    bool init() { return true; }

    engine::Vec2 SlotPosition;                   // bottom-left corner of the slot sprite
    engine::Vec2 HomePosition;                   // where the placed tile stood in the grid
    engine::MenuItemImage* PlacedTile = nullptr; // not owned; a child of the tile menu, null when empty
};

#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefVector.h"
#include "engine/scene/Label.h"

#include <string>

namespace engine {
class ScrollView;
}

// The chat lines of the waiting room and of the race: each new line goes in
// at the bottom of the chat view and pushes the older ones up, the view's
// content grows with them, and past `maxLines` the oldest goes.
class MultiChatLog {
public:
    // `view` is not owned: the scene that owns both keeps it alive.
    MultiChatLog(engine::ScrollView* view, int maxLines, float lineHeight);

    void add(const std::string& text, engine::Color4B color);
    // The lines shown, oldest first.
    const engine::RefVector<engine::Label>& lines() const { return m_lines; }

private:
    engine::ScrollView* m_view; // not owned
    int m_maxLines;
    float m_lineHeight;
    engine::RefVector<engine::Label> m_lines;
};

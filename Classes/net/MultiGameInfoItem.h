#pragma once

#include "engine/base/Ref.h"

#include <string>

namespace engine {
class Label;
}

// One player of the current multiplayer match.
class MultiGameInfoItem : public engine::Ref {
public:
    static MultiGameInfoItem* create();
    bool init() { return true; }

    // Forgets the count label, whose screen is going away.
    void reset() { CountLabel = nullptr; }

    std::string Name;     // nickname, the key in MultiGameInfo::PlayerList
    int Score = 0;        // total score from the match-found message
    int CorrectCount = 0; // questions won first in this match
    engine::Label* NameLabel = nullptr;  // not owned; the game screen's label
    engine::Label* CountLabel = nullptr; // not owned; cleared by reset
};

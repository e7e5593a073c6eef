#pragma once

#include "engine/base/Ref.h"

#include <string>
#include <vector>

// One stage of the question catalogue: question n's answer, hint and example
// are at index n - 1 of the lists.
class StageInfoItem : public engine::Ref {
public:
    // An item with the defaults below, owned by the current autorelease cycle.
    static StageInfoItem* create();
    bool init() { return true; }

    int Stage = 1;
    std::string Subject;
    std::vector<std::string> AnswerList;
    std::vector<std::string> HintList;
    std::vector<std::string> ExampleList;
    std::vector<std::string> MultiexList; // examples used in multiplayer
    // Where the stage selection laid out this stage's button.
    float BtnX = 0;
    float BtnY = 0;
};

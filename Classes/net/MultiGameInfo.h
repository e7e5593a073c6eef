#pragma once

#include "engine/base/RefMap.h"
#include "engine/base/RefVector.h"
#include "net/MultiGameInfoItem.h"

#include <string>

// The current multiplayer match.
class MultiGameInfo {
public:
    MultiGameInfo() = delete;

    static int Stage;      // question number within the match, 1 to 20; above 20 ends it
    static int QuizNum;    // record of the question in StageInfo::stageInfoList
    static int QuizNumSub; // index inside that record's lists
    static bool IsPVP;     // a match with an invited friend
    static engine::RefVector<MultiGameInfoItem> PlayerListVector;     // display order
    static engine::RefMap<std::string, MultiGameInfoItem> PlayerList; // by nickname

    // Back to a fresh match; IsPVP keeps its value.
    static void Reset();
};

#pragma once

#include "engine/base/RefVector.h"
#include "net/StageInfoItem.h"

// The question catalogue of all stages, in the order of the reply: element i
// holds stage i + 1.
class StageInfo {
public:
    StageInfo() = delete;

    static engine::RefVector<StageInfoItem> stageInfoList;

    static void reSet();
};

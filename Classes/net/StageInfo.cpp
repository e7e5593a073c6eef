/*
 * Holds the one shared stage catalogue and empties it on request.
 */
#include "net/StageInfo.h"

engine::RefVector<StageInfoItem> StageInfo::stageInfoList;

void StageInfo::reSet()
{
    stageInfoList.clear();
}

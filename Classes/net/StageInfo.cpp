#include "net/StageInfo.h"

RefList<StageInfoItem> StageInfo::stageInfoList;

void StageInfo::reSet()
{
    stageInfoList.clear();
}

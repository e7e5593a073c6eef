#include "net/KDOfferwallInfo.h"

RefList<KDOfferwallInfoItem> KDOfferwallInfo::KDOfferwallInfoList;

void KDOfferwallInfo::reSet()
{
    KDOfferwallInfoList.clear();
}

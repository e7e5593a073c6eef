#pragma once

#include "net/KDOfferwallInfoItem.h"
#include "net/RefList.h"

// The house offerwall's apps.
class KDOfferwallInfo {
public:
    KDOfferwallInfo() = delete;

    static RefList<KDOfferwallInfoItem> KDOfferwallInfoList;

    static void reSet();
};

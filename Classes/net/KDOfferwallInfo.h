/*
 * Declares a store with static members only; the deleted constructor rules out instances.
 */
#pragma once

#include "engine/base/RefVector.h"
#include "net/KDOfferwallInfoItem.h"

// The house offerwall's apps.
class KDOfferwallInfo {
public:
    KDOfferwallInfo() = delete;

    static engine::RefVector<KDOfferwallInfoItem> KDOfferwallInfoList;

    static void reSet();
};

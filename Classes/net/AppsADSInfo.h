#pragma once

#include "engine/base/RefVector.h"
#include "net/AppsADSInfoItem.h"

// Cross-promotion entries for the start popups.
class AppsADSInfo {
public:
    AppsADSInfo() = delete;

    static engine::RefVector<AppsADSInfoItem> ADSList;       // the notice image popup
    static engine::RefVector<AppsADSInfoItem> ADSDialogList; // the recommended-app popup
};

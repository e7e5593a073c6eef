#pragma once

#include "net/AppsADSInfoItem.h"
#include "net/RefList.h"

// Cross-promotion entries for the start popups.
class AppsADSInfo {
public:
    AppsADSInfo() = delete;

    static RefList<AppsADSInfoItem> ADSList;       // the notice image popup
    static RefList<AppsADSInfoItem> ADSDialogList; // the recommended-app popup
};

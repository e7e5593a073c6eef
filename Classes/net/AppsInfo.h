#pragma once

#include "net/AppsInfoItem.h"
#include "net/RefList.h"

// The maker's other apps. The main menu shows AppsNum entries of AppsList,
// never more than the list holds.
class AppsInfo {
public:
    AppsInfo() = delete;

    static int AppsNum;
    static RefList<AppsInfoItem> AppsList;
};

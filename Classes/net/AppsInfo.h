#pragma once

#include "engine/base/RefVector.h"
#include "net/AppsInfoItem.h"

// The maker's other apps. The main menu shows AppsNum entries of AppsList,
// never more than the list holds.
class AppsInfo {
public:
    AppsInfo() = delete;

    static int AppsNum;
    static engine::RefVector<AppsInfoItem> AppsList;
};

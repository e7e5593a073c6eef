/*
 * Defines the app list and its display count, both starting at nothing.
 */
#include "net/AppsInfo.h"

int AppsInfo::AppsNum = 0;
engine::RefVector<AppsInfoItem> AppsInfo::AppsList;

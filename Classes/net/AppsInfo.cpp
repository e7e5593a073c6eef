#include "net/AppsInfo.h"

int AppsInfo::AppsNum = 0;
RefList<AppsInfoItem> AppsInfo::AppsList;

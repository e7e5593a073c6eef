#include "net/AppsADSInfo.h"

RefList<AppsADSInfoItem> AppsADSInfo::ADSList;
RefList<AppsADSInfoItem> AppsADSInfo::ADSDialogList;

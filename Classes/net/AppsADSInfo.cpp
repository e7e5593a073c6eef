/*
 * Defines the two static promotion lists, which start out empty.
 */
#include "net/AppsADSInfo.h"

engine::RefVector<AppsADSInfoItem> AppsADSInfo::ADSList;
engine::RefVector<AppsADSInfoItem> AppsADSInfo::ADSDialogList;

/*
 * Holds the offerwall list and empties it on reSet, which resetGameStores calls.
 */
#include "net/KDOfferwallInfo.h"

engine::RefVector<KDOfferwallInfoItem> KDOfferwallInfo::KDOfferwallInfoList;

void KDOfferwallInfo::reSet()
{
    KDOfferwallInfoList.clear();
}

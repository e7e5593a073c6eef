/*
 * Creates offerwall entries under autorelease, so keeping one takes a reference.
 */
#include "net/KDOfferwallInfoItem.h"

KDOfferwallInfoItem* KDOfferwallInfoItem::create()
{
    auto* item = new KDOfferwallInfoItem();
    item->init();
    item->autorelease();
    return item;
}

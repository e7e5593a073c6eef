/*
 * Creates entries already autoreleased; a caller that keeps one must hold a reference.
 */
#include "net/AppsADSInfoItem.h"

AppsADSInfoItem* AppsADSInfoItem::create()
{
    auto* item = new AppsADSInfoItem();
    item->init();
    item->autorelease();
    return item;
}

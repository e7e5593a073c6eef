/*
 * Creates app entries that live on only if something retains them.
 */
#include "net/AppsInfoItem.h"

AppsInfoItem* AppsInfoItem::create()
{
    auto* item = new AppsInfoItem();
    item->init();
    item->autorelease();
    return item;
}

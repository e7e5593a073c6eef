/*
 * Creates stage items that live on only if something retains them.
 */
#include "net/StageInfoItem.h"

StageInfoItem* StageInfoItem::create()
{
    auto* item = new StageInfoItem();
    item->init();
    item->autorelease();
    return item;
}

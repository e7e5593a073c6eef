/*
 * Creates player entries under autorelease; a list or caller must retain them.
 */
#include "net/MultiGameInfoItem.h"

MultiGameInfoItem* MultiGameInfoItem::create()
{
    auto* item = new MultiGameInfoItem();
    item->init();
    item->autorelease();
    return item;
}

/*
 * Makes empty answer slots, autoreleased, so a holder must retain them.
 */
#include "multi/AnswerInfoItem.h"

AnswerInfoItem* AnswerInfoItem::create()
{
    auto* item = new AnswerInfoItem();
    item->init();
    item->autorelease();
    return item;
}

/*
 * Asks the server for one number and stores it in AppsInfo::AppsNum, with 0 as the fallback,
 * before the delegate hears of it.
 */
#include "net/Sp_AppsNum.h"

#include "net/AppsInfo.h"
#include "net/NetManager.h"
#include "net/ReplyFields.h"

#include <json/value.h>

void Sp_AppsNum::execute()
{
    newManager()->execute("Apps/AppsNum.jsp", nullptr);
}

void Sp_AppsNum::handleReply(const Json::Value& reply)
{
    AppsInfo::AppsNum = ReplyFields::intOf(reply, "AppsNum", 0);
    if (m_delegate)
        m_delegate->onSp_AppsNumSuccess();
}

void Sp_AppsNum::handleFail(int code)
{
    if (m_delegate)
        m_delegate->onSp_AppsNumFail(code);
}

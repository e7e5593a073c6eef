/*
 * Fetches the server's settings without sending any parameter and copies them into the static
 * fields of MemberInfo before telling the delegate.
 */
#include "net/Sp_Info.h"

#include "net/MemberInfo.h"
#include "net/NetManager.h"
#include "net/ReplyFields.h"

#include <json/value.h>

void Sp_Info::execute()
{
    newManager()->execute("Bright/Leaf/Info.jsp", nullptr);
}

void Sp_Info::handleReply(const Json::Value& reply)
{
    // Each successful reply overwrites all of these fields, so a number the reply lacks becomes 0
    // rather than keeping its earlier value. A failure leaves them as they were.
    MemberInfo::Ad_Full_Show_Num = ReplyFields::intOf(reply, "Ad_Full_Show_Num", 0);
    MemberInfo::IsUpdateDirect = ReplyFields::intOf(reply, "IsUpdateDirect", 0);
    MemberInfo::App_Version = ReplyFields::intOf(reply, "App_Version", 0);
    MemberInfo::IsWaitChattingON = ReplyFields::intOf(reply, "IsWaitChattingON", 0);
    MemberInfo::IsMultiChecking = ReplyFields::textOf(reply, "IsMultiChecking");
    MemberInfo::IsHomeServerON = ReplyFields::intOf(reply, "IsHomeServerON", 0);
    MemberInfo::KDOfferwallPrice = ReplyFields::intOf(reply, "KDOfferwallPrice", 0);
    MemberInfo::MemberTable = ReplyFields::textOf(reply, "MemberTable");
    if (m_delegate)
        m_delegate->onSp_InfoSuccess();
}

void Sp_Info::handleFail(int code)
{
    if (m_delegate)
        m_delegate->onSp_InfoFail(code);
}

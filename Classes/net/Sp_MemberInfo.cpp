/*
 * Loads one member's account by its Base64-coded ID and copies the reply into the static fields of
 * MemberInfo, then tells the delegate.
 */
#include "net/Sp_MemberInfo.h"

#include "net/MemberInfo.h"
#include "net/NetManager.h"
#include "net/ReplyFields.h"

#include <json/value.h>

#include <string>

void Sp_MemberInfo::execute(const char* memberId)
{
    std::string member = base64(memberId);
    newManager()->execute("Bright/Leaf/MemberInfo.jsp", "MemberID", member.c_str(), nullptr);
}

void Sp_MemberInfo::handleReply(const Json::Value& reply)
{
    MemberInfo::NickName = ReplyFields::textOf(reply, "NickName");
    MemberInfo::Coin = ReplyFields::intOf(reply, "Coin", 0);
    // The fallback is 1 and not 0 as for the coins and score, because stages count from 1.
    MemberInfo::CurStage = ReplyFields::intOf(reply, "CurStage", 1);
    MemberInfo::MyScore = ReplyFields::intOf(reply, "Score", 0);
    if (m_delegate)
        m_delegate->onSp_MemberInfoSuccess();
}

void Sp_MemberInfo::handleFail(int code)
{
    if (m_delegate)
        m_delegate->onSp_MemberInfoFail(code);
}

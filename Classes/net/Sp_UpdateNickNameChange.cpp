/*
 * Sends a new nickname for a member and stores the balance and nickname that the reply gives.
 */
#include "net/Sp_UpdateNickNameChange.h"

#include "net/MemberInfo.h"
#include "net/NetManager.h"
#include "net/ReplyFields.h"

#include <json/value.h>

#include <string>

void Sp_UpdateNickNameChange::execute(const char* memberId, const char* nickName)
{
    std::string member = base64(memberId);
    // Only the member ID is Base64; the nickname goes out as it is, and a null one as an empty
    // text.
    newManager()->execute("Bright/Leaf/UpdateNickNameChange.jsp", "MemberID", member.c_str(), "NickName",
                          nickName ? nickName : "", nullptr);
}

void Sp_UpdateNickNameChange::handleReply(const Json::Value& reply)
{
    MemberInfo::Coin = ReplyFields::intOf(reply, "Coin", 0);
    MemberInfo::NickName = ReplyFields::textOf(reply, "NickName");
    if (m_delegate)
        m_delegate->onSp_UpdateNickNameChangeSuccess();
}

void Sp_UpdateNickNameChange::handleFail(int code)
{
    if (m_delegate)
        m_delegate->onSp_UpdateNickNameChangeFail(code);
}

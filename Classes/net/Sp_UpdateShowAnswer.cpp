/*
 * Sends a member's purchase type, stores the balance from the reply and hands the type back to the
 * delegate.
 */
#include "net/Sp_UpdateShowAnswer.h"

#include "net/MemberInfo.h"
#include "net/NetManager.h"
#include "net/ReplyFields.h"

#include <json/value.h>

#include <string>

void Sp_UpdateShowAnswer::execute(const char* memberId, int type)
{
    // Kept for handleReply, which does not read a type from the reply. A second execute before the
    // answer would overwrite it.
    m_type = type;
    std::string member = base64(memberId);
    std::string typeText = std::to_string(type);
    newManager()->execute("Bright/Leaf/UpdateShowAnswer.jsp", "MemberID", member.c_str(), "Type", typeText.c_str(),
                          nullptr);
}

void Sp_UpdateShowAnswer::handleReply(const Json::Value& reply)
{
    MemberInfo::Coin = ReplyFields::intOf(reply, "Coin", 0);
    if (m_delegate)
        m_delegate->onSp_UpdateShowAnswerSuccess(m_type);
}

void Sp_UpdateShowAnswer::handleFail(int code)
{
    if (m_delegate)
        m_delegate->onSp_UpdateShowAnswerFail(code);
}

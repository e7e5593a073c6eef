/*
 * Reports a cleared stage for a member and takes the current stage from the reply, falling back to
 * 1, the first stage. A failure leaves MemberInfo::CurStage unchanged.
 */
#include "net/Sp_UpdateStage.h"

#include "net/MemberInfo.h"
#include "net/NetManager.h"
#include "net/ReplyFields.h"

#include <json/value.h>

#include <string>

void Sp_UpdateStage::execute(const char* memberId)
{
    std::string member = base64(memberId);
    newManager()->execute("Bright/Leaf/UpdateCurStage.jsp", "MemberID", member.c_str(), nullptr);
}

void Sp_UpdateStage::handleReply(const Json::Value& reply)
{
    MemberInfo::CurStage = ReplyFields::intOf(reply, "CurStage", 1);
    if (m_delegate)
        m_delegate->onSp_UpdateStageSuccess();
}

void Sp_UpdateStage::handleFail(int code)
{
    if (m_delegate)
        m_delegate->onSp_UpdateStageFail(code);
}

#include "net/Sp_UpdateNickName.h"

#include "net/NetManager.h"
#include "net/ReplyFields.h"

#include <json/value.h>

#include <string>

void Sp_UpdateNickName::execute(const char* memberId, const char* nickName)
{
    // The nickname goes out as its raw UTF-8 bytes, which the server expects.
    std::string member = base64(memberId);
    newManager()->execute("Bright/Leaf/UpdateNickName.jsp", "MemberID", member.c_str(), "NickName",
                          nickName ? nickName : "", nullptr);
}

void Sp_UpdateNickName::handleReply(const Json::Value&)
{
    // Nothing to store: the owner keeps the nickname it sent.
    if (m_delegate)
        m_delegate->onSp_UpdateNickNameSuccess();
}

void Sp_UpdateNickName::handleFail(int code)
{
    if (m_delegate)
        m_delegate->onSp_UpdateNickNameFail(code);
}

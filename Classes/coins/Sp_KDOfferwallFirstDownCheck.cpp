/*
 * Sends the member and table names Base64-encoded and turns the outcome into a success or fail
 * callback for the delegate.
 */
#include "coins/Sp_KDOfferwallFirstDownCheck.h"

#include "net/NetManager.h"
#include "net/ReplyFields.h"

#include <string>

void Sp_KDOfferwallFirstDownCheck::execute(const char* memberId, const char* table)
{
    const std::string member = base64(memberId);
    const std::string checked = base64(table);
    // Names and encoded values alternate, and the closing nullptr ends the list.
    newManager()->execute("KiteDawn/KDOfferwallFirstDownCheck.jsp", "MemberID", member.c_str(), "Table",
                          checked.c_str(), nullptr);
}

// The reply's fields are not read; getting here is itself reported as kSuccess.
void Sp_KDOfferwallFirstDownCheck::handleReply(const Json::Value&)
{
    if (m_delegate)
        m_delegate->onSp_KDOfferwallFirstDownCheckSuccess(ReplyFields::kSuccess);
}

void Sp_KDOfferwallFirstDownCheck::handleFail(int code)
{
    if (!m_delegate)
        return;
    // -1 is an answer, not a failure: the member is known to that app.
    if (code == kNotFirstDownload)
        m_delegate->onSp_KDOfferwallFirstDownCheckSuccess(code);
    else
        m_delegate->onSp_KDOfferwallFirstDownCheckFail(code);
}

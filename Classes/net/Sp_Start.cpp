#include "net/Sp_Start.h"

#include "net/NetManager.h"
#include "net/ReplyFields.h"
#include "net/StartInfo.h"

#include <json/value.h>

void Sp_Start::execute(const char* packageName)
{
    // The package name goes out as it is here, not Base64.
    newManager()->execute("Start/Start.jsp", "PackageName", packageName ? packageName : "", nullptr);
}

void Sp_Start::handleReply(const Json::Value& reply)
{
    // The flags only turn on: a retried start-up that says 0 keeps them.
    if (ReplyFields::intOf(reply, "IsShow", 0) == 1)
        StartInfo::IsShow = true;
    StartInfo::NoticeText = ReplyFields::textOf(reply, "NoticeText");
    if (ReplyFields::intOf(reply, "IsUpdate", 0) == 1)
        StartInfo::IsUpdate = true;
    StartInfo::AppVersion = ReplyFields::intOf(reply, "AppVersion", 0);
    if (ReplyFields::intOf(reply, "IsMTShow", 0) == 1)
        StartInfo::IsMTShow = true;
    if (m_delegate)
        m_delegate->onSp_StartSuccess();
}

void Sp_Start::handleFail(int code)
{
    if (m_delegate)
        m_delegate->onSp_StartFail(code);
}

/*
 * Asks the server for the entries of one package name and rebuilds AppsADSInfo::ADSList from the
 * reply. The outcome ends in handleReply or handleFail, and either one tells the delegate if one
 * is set.
 */
#include "net/Sp_AppsADS.h"

#include "net/AppsADSInfo.h"
#include "net/NetManager.h"
#include "net/ReplyFields.h"

#include <json/value.h>

#include <string>

void Sp_AppsADS::execute(const char* packageName)
{
    std::string package = base64(packageName);
    newManager()->execute("AppsADS/AppsADS.jsp", "PackageName", package.c_str(), nullptr);
}

void Sp_AppsADS::handleReply(const Json::Value& reply)
{
    // The old entries go before the reply is looked at, so a reply without "List" leaves the list
    // empty and still counts as a success.
    AppsADSInfo::ADSList.clear();
    if (const Json::Value* list = ReplyFields::arrayOf(reply, "List")) {
        for (const Json::Value& element : *list) {
            AppsADSInfoItem* item = AppsADSInfoItem::create();
            AppsADSInfo::ADSList.pushBack(item);
            item->PackageName = ReplyFields::textOf(element, "PackageName");
            item->LinkUrl = ReplyFields::textOf(element, "LinkUrl");
            item->ImageUrl = ReplyFields::textOf(element, "ImageUrl");
            item->Title = ReplyFields::textOf(element, "Title");
            item->Content = ReplyFields::textOf(element, "Content");
            item->IconUrl = ReplyFields::textOf(element, "IconUrl");
        }
    }
    if (m_delegate)
        m_delegate->onSp_AppsADSSuccess();
}

void Sp_AppsADS::handleFail(int code)
{
    if (m_delegate)
        m_delegate->onSp_AppsADSFail(code);
}

/*
 * Asks the server for the app list with the Base64-encoded package name, rebuilds the shared
 * AppsInfo::AppsList from the reply and then tells the delegate.
 */
#include "net/Sp_Apps.h"

#include "net/AppsInfo.h"
#include "net/NetManager.h"
#include "net/ReplyFields.h"

#include <json/value.h>

#include <string>

void Sp_Apps::execute(const char* packageName)
{
    // Kept in a named string so that the pointer passed to execute stays valid during the call.
    std::string package = base64(packageName);
    newManager()->execute("Apps/Apps.jsp", "PackageName", package.c_str(), nullptr);
}

void Sp_Apps::handleReply(const Json::Value& reply)
{
    // The list is replaced as a whole; a reply without "List" leaves it empty.
    AppsInfo::AppsList.clear();
    if (const Json::Value* list = ReplyFields::arrayOf(reply, "List")) {
        for (const Json::Value& element : *list) {
            AppsInfoItem* item = AppsInfoItem::create();
            AppsInfo::AppsList.pushBack(item);
            // A missing or non-string field becomes an empty text, and the item stays in the list
            // even if all five are empty.
            item->PackageName = ReplyFields::textOf(element, "PackageName");
            item->AppName = ReplyFields::textOf(element, "AppName");
            item->AppContent = ReplyFields::textOf(element, "AppContent");
            item->AppIconUrl = ReplyFields::textOf(element, "AppIconUrl");
            item->LinkUrl = ReplyFields::textOf(element, "LinkUrl");
        }
    }
    if (m_delegate)
        m_delegate->onSp_AppsSuccess();
}

void Sp_Apps::handleFail(int code)
{
    if (m_delegate)
        m_delegate->onSp_AppsFail(code);
}

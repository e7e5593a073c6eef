/*
 * Asks the server for the dialog entries of one package name and rebuilds
 * AppsADSInfo::ADSDialogList from the reply. The list is filled before the delegate hears of the
 * success, so the delegate can read it at once.
 */
#include "net/Sp_AppsADSDialog.h"

#include "net/AppsADSInfo.h"
#include "net/NetManager.h"
#include "net/ReplyFields.h"

#include <json/value.h>

#include <string>

void Sp_AppsADSDialog::execute(const char* packageName)
{
    std::string package = base64(packageName);
    newManager()->execute("AppsADS/AppsADSDialog.jsp", "PackageName", package.c_str(), nullptr);
}

void Sp_AppsADSDialog::handleReply(const Json::Value& reply)
{
    // These entries have no picture: the item's image URL stays empty.
    AppsADSInfo::ADSDialogList.clear();
    // Without "List" the loop is skipped: the list stays empty after the clear above, and the
    // delegate still gets a success.
    if (const Json::Value* list = ReplyFields::arrayOf(reply, "List")) {
        for (const Json::Value& element : *list) {
            AppsADSInfoItem* item = AppsADSInfoItem::create();
            AppsADSInfo::ADSDialogList.pushBack(item);
            item->PackageName = ReplyFields::textOf(element, "PackageName");
            item->LinkUrl = ReplyFields::textOf(element, "LinkUrl");
            item->IconUrl = ReplyFields::textOf(element, "IconUrl");
            item->Title = ReplyFields::textOf(element, "Title");
            item->Content = ReplyFields::textOf(element, "Content");
        }
    }
    if (m_delegate)
        m_delegate->onSp_AppsADSDialogSuccess();
}

void Sp_AppsADSDialog::handleFail(int code)
{
    if (m_delegate)
        m_delegate->onSp_AppsADSDialogFail(code);
}

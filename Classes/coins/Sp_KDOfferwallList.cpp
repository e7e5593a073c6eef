/*
 * Sends the house offerwall's three requests to one server page and applies the answers to the
 * shared offer list and the coin balance. Each execute method encodes its values and starts a
 * fresh NetManager, which answers through onSuccess or onFail. The mode remembered by newManager
 * decides how a reply is read and is passed on to the delegate. Shared data is changed before the
 * delegate is told, so its callback already sees the new state.
 */
#include "coins/Sp_KDOfferwallList.h"

#include "app/KDBase64.h"
#include "app/KDUtils.h"
#include "net/KDOfferwallInfo.h"
#include "net/MemberInfo.h"
#include "net/NetManager.h"
#include "net/ReplyFields.h"

#include <json/value.h>

namespace {

constexpr const char* kPath = "KiteDawn/KDOfferwall.jsp";

// A null pointer is sent as an empty value; building a std::string from null would be undefined.
std::string encoded(const char* value)
{
    return KDBase64::getInstance()->Base64Encode(value ? value : "");
}

// Numbers travel as decimal text, so mode 5491 is encoded from the four characters "5491".
std::string encoded(int value)
{
    return encoded(KDUtils::to_string(value).c_str());
}

// The index of the first offer with that member table; -1 for none.
long findOffer(const std::string& imt)
{
    // If two offers share a member table, the earlier one is found.
    const auto& list = KDOfferwallInfo::KDOfferwallInfoList;
    for (size_t i = 0; i < list.size(); ++i)
        if (list.at(i)->MemberTable == imt)
            return static_cast<long>(i);
    return -1;
}

} // namespace

Sp_KDOfferwallList::Sp_KDOfferwallList() = default;

Sp_KDOfferwallList::~Sp_KDOfferwallList() = default;

// Replacing m_manager destroys the manager of the call before, so one object serves one request at
// a time. The mode must be stored before the request starts, because both callbacks report it.
NetManager* Sp_KDOfferwallList::newManager(int mode)
{
    m_mode = mode;
    m_manager = std::make_unique<NetManager>();
    m_manager->setDelegate(this);
    return m_manager.get();
}

void Sp_KDOfferwallList::execute(const char* memberId, const char* memberTable, int mode)
{
    // The encoded strings are named locals so that the c_str() pointers passed below stay valid
    // throughout the execute call.
    const std::string member = encoded(memberId), table = encoded(memberTable), type = encoded(mode);
    newManager(mode)->execute(kPath, "MemberID", member.c_str(), "CurMemberTable", table.c_str(), "Type", type.c_str(),
                              nullptr);
}

void Sp_KDOfferwallList::executeCheck(const char* memberId, const char* memberTable, const char* imt, int mode)
{
    const std::string member = encoded(memberId), table = encoded(memberTable), offer = encoded(imt),
                      type = encoded(mode);
    newManager(mode)->execute(kPath, "MemberID", member.c_str(), "CurMemberTable", table.c_str(), "IMT", offer.c_str(),
                              "Type", type.c_str(), nullptr);
}

void Sp_KDOfferwallList::executeCoinUpdate(const char* memberId, const char* memberTable, int coin, const char* imt,
                                           int mode)
{
    const std::string member = encoded(memberId), table = encoded(memberTable), amount = encoded(coin),
                      offer = encoded(imt), type = encoded(mode);
    newManager(mode)->execute(kPath, "MemberID", member.c_str(), "CurMemberTable", table.c_str(), "Coin",
                              amount.c_str(), "IMT", offer.c_str(), "Type", type.c_str(), nullptr);
}

void Sp_KDOfferwallList::readList(const Json::Value& reply)
{
    // Without "ListArray" the offers of the previous fetch stay.
    const Json::Value* array = ReplyFields::arrayOf(reply, "ListArray");
    if (!array)
        return;
    // The old list is cleared only once an array has been found. An empty array therefore empties
    // the list, unlike a missing one.
    KDOfferwallInfo::reSet();
    for (const Json::Value& entry : *array) {
        KDOfferwallInfoItem* item = KDOfferwallInfoItem::create();
        item->Num = ReplyFields::intOf(entry, "Num", 0);
        item->PackageName = ReplyFields::textOf(entry, "PackageName");
        item->IconUrl = ReplyFields::textOf(entry, "IconUrl");
        item->Title = ReplyFields::textOf(entry, "Title");
        item->Content = ReplyFields::textOf(entry, "Content");
        item->MemberTable = ReplyFields::textOf(entry, "MemberTable");
        // An entry without a type gets -1, which keeps it apart from 2, the value a passed check
        // sets.
        item->Type = ReplyFields::intOf(entry, "Type", -1);
        KDOfferwallInfo::KDOfferwallInfoList.pushBack(item);
    }
}

void Sp_KDOfferwallList::onSuccess(const char* body)
{
    // The delegate may delete this call from inside its callback: it is told last.
    Sp_KDOfferwallListDelegate* delegate = m_delegate;
    // The mode is copied along with the delegate, so the callbacks below need no member of this
    // object.
    const int mode = m_mode;
    Json::Value reply;
    if (!ReplyFields::parse(body, reply)) {
        if (delegate)
            delegate->onSp_KDOfferwallListFail(ReplyFields::kNoAnswer, mode);
        return;
    }
    const int result = ReplyFields::resultOf(reply);
    if (result == ReplyFields::kSuccess) {
        if (mode == kModeList) {
            readList(reply);
        } else if (mode == kModeCheck) {
            // The reply names the offer by its member table. If the list no longer holds it,
            // findOffer gives -1 and nothing is marked, but the delegate still hears success.
            const long offer = findOffer(ReplyFields::textOf(reply, "IMT"));
            if (offer >= 0)
                KDOfferwallInfo::KDOfferwallInfoList.at(static_cast<size_t>(offer))->Type = 2;
        } else if (mode == kModeCoinUpdate) {
            MemberInfo::Coin = ReplyFields::intOf(reply, "Coin", 0);
        }
        if (delegate)
            delegate->onSp_KDOfferwallListSuccess(mode);
        return;
    }
    // The refused offer leaves the list before the delegate hears of the failure, and later offers
    // move down by one: with index 2 erased, the offer at 3 is now at 2. An index remembered from
    // before the reply may point to another offer.
    if (result == kNotFirstTimeUser && mode == kModeCheck) {
        const long offer = findOffer(ReplyFields::textOf(reply, "IMT"));
        if (offer >= 0)
            KDOfferwallInfo::KDOfferwallInfoList.erase(static_cast<size_t>(offer));
    }
    if (delegate)
        delegate->onSp_KDOfferwallListFail(result, mode);
}

// No reply was read, so the offer list and the coin balance stay as they were.
void Sp_KDOfferwallList::onFail()
{
    if (m_delegate)
        m_delegate->onSp_KDOfferwallListFail(ReplyFields::kNoAnswer, m_mode);
}

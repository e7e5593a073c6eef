// Every game-server reply handler: the first byte picks one of the fourteen
// calls, the house offerwall's call in each of its three modes or its
// first-install check; the rest is the reply body as the request channel
// hands it over (zero bytes left out). The handlers must never crash and must
// leave only valid UTF-8 in the stores. Every body is also read as a
// question list by both of its routes, which must leave the same catalogue
// and tell the owner the same.
#include "coins/Sp_KDOfferwallFirstDownCheck.h"
#include "coins/Sp_KDOfferwallList.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/network/HttpClient.h"
#include "engine/network/ScriptedHttpTransport.h"
#include "engine/text/Utf8.h"
#include "net/KDOfferwallInfo.h"
#include "net/KDOfferwallInfoItem.h"
#include "net/AppsInfo.h"
#include "net/AppsInfoItem.h"
#include "net/MemberInfo.h"
#include "net/StageInfo.h"
#include "net/StageInfoItem.h"
#include "net/Sp_Apps.h"
#include "net/Sp_AppsADS.h"
#include "net/Sp_AppsADSDialog.h"
#include "net/Sp_AppsNum.h"
#include "net/Sp_Info.h"
#include "net/Sp_MemberInfo.h"
#include "net/Sp_QList.h"
#include "net/Sp_Start.h"
#include "net/Sp_UpdateCoinInApp.h"
#include "net/Sp_UpdateNickName.h"
#include "net/Sp_UpdateNickNameChange.h"
#include "net/Sp_UpdateOfferCoin.h"
#include "net/Sp_UpdateShowAnswer.h"
#include "net/Sp_UpdateStage.h"
#include "tests/support/QListRoutes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Positions in the table below.
constexpr size_t kApps = 1, kMemberInfo = 2, kQList = 7, kNickNameChange = 11, kOfferwallList = 14;

// The offerwall call learns its mode by being sent: each of the three is sent
// once, into a transport that never answers.
std::unique_ptr<NetManagerDelegate> offerwallCall(int mode)
{
    auto call = std::make_unique<Sp_KDOfferwallList>();
    if (mode == Sp_KDOfferwallList::kModeList)
        call->execute("fuzz-member", "fuzz-table", mode);
    else if (mode == Sp_KDOfferwallList::kModeCheck)
        call->executeCheck("fuzz-member", "fuzz-table", "fuzz-offer", mode);
    else
        call->executeCoinUpdate("fuzz-member", "fuzz-table", 300, "fuzz-offer", mode);
    return call;
}

// Made once: a call object without a delegate parses and stores, and tells nobody.
std::array<std::unique_ptr<NetManagerDelegate>, 18> makeCalls()
{
    engine::HttpClient::getInstance()->setTransport(std::make_shared<engine::ScriptedHttpTransport>());
    return {std::make_unique<Sp_AppsNum>(),
            std::make_unique<Sp_Apps>(),
            std::make_unique<Sp_MemberInfo>(),
            std::make_unique<Sp_Info>(),
            std::make_unique<Sp_Start>(),
            std::make_unique<Sp_AppsADS>(),
            std::make_unique<Sp_AppsADSDialog>(),
            std::make_unique<Sp_QList>(),
            std::make_unique<Sp_UpdateStage>(),
            std::make_unique<Sp_UpdateShowAnswer>(),
            std::make_unique<Sp_UpdateNickName>(),
            std::make_unique<Sp_UpdateNickNameChange>(),
            std::make_unique<Sp_UpdateOfferCoin>(),
            std::make_unique<Sp_UpdateCoinInApp>(),
            offerwallCall(Sp_KDOfferwallList::kModeList),
            offerwallCall(Sp_KDOfferwallList::kModeCheck),
            offerwallCall(Sp_KDOfferwallList::kModeCoinUpdate),
            std::make_unique<Sp_KDOfferwallFirstDownCheck>()};
}

void requireUtf8(const std::string& text)
{
    if (engine::toValidUtf8(text) != text)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto calls = makeCalls();
    if (size == 0)
        return 0;
    std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    body.erase(std::remove(body.begin(), body.end(), '\0'), body.end());
    const size_t call = data[0] % calls.size();
    calls[call]->onSuccess(body.c_str());

    // The texts of the stores this call fills (the others kept theirs).
    if (call == kMemberInfo || call == kNickNameChange)
        requireUtf8(MemberInfo::NickName);
    if (call == kApps) {
        for (const AppsInfoItem* item : AppsInfo::AppsList)
            requireUtf8(item->AppName);
    }
    if (call == kQList) {
        for (const StageInfoItem* item : StageInfo::stageInfoList) {
            requireUtf8(item->Subject);
            for (const std::string& answer : item->AnswerList)
                requireUtf8(answer);
        }
    }
    if (call == kOfferwallList) {
        for (const KDOfferwallInfoItem* item : KDOfferwallInfo::KDOfferwallInfoList) {
            requireUtf8(item->Title);
            requireUtf8(item->Content);
        }
    }
    engine::AutoreleasePool::current().drain();

    if (readQListReply(body, QListRoute::Text) != readQListReply(body, QListRoute::Tree))
        std::abort();
    return 0;
}

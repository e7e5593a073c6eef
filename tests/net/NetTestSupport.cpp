/*
 * Gives each net test a known starting point and a way to see what a call changed. The fixture
 * installs a fresh scripted transport in the shared HTTP client and fills the static stores with
 * old values. A test then starts a call, answers or fails its request, and one run of the engine
 * queue delivers the outcome. Comparing a snapshot from before with one from after leaves only the
 * fields that changed, as text. Teardown empties the shared state again, because stores, client
 * and queue outlive a single test.
 */
#include "net/NetTestSupport.h"

#include "net/GameStores.h"

#include "net/AppsADSInfo.h"
#include "net/AppsInfo.h"
#include "net/KDOfferwallInfo.h"
#include "net/MemberInfo.h"
#include "net/MultiGameInfo.h"
#include "net/NetManager.h"
#include "net/StageInfo.h"
#include "net/StartInfo.h"

#include <initializer_list>
#include <vector>

namespace {

// Item fields joined by "|" in braces, one group per item. Appended piece by
// piece: chains of operator+ trip a false -Wrestrict in g++ 12 at -O2.
std::string item(std::initializer_list<std::string> fields)
{
    std::string out = "{";
    for (const std::string& field : fields) {
        // Compares addresses, not texts, so a field equal to the first one still gets its
        // separator. Empty fields keep their place: five empty texts give "{||||}".
        if (&field != fields.begin())
            out += '|';
        out += field;
    }
    out += '}';
    return out;
}

// An empty text keeps its place between commas, so "a", "" and "c" give "a,,c". An empty list and
// a list of one empty text both give "".
std::string joined(const std::vector<std::string>& texts)
{
    std::string out;
    for (const std::string& text : texts) {
        if (&text != &texts.front())
            out += ',';
        out += text;
    }
    return out;
}

// The order of the fields here is the order that expected texts in the tests must follow. An empty
// list renders as "".
std::string render(const engine::RefVector<AppsInfoItem>& list)
{
    std::string out;
    for (AppsInfoItem* app : list)
        out += item({app->PackageName, app->AppName, app->AppContent, app->AppIconUrl, app->LinkUrl});
    return out;
}

std::string render(const engine::RefVector<AppsADSInfoItem>& list)
{
    std::string out;
    for (AppsADSInfoItem* ad : list)
        out += item({ad->PackageName, ad->LinkUrl, ad->ImageUrl, ad->Title, ad->Content, ad->IconUrl});
    return out;
}

// The four lists are joined by commas inside their field, so a stage 2 with one answer and no
// other lists reads "{2|과일|사과|||}".
std::string render(const engine::RefVector<StageInfoItem>& list)
{
    std::string out;
    for (StageInfoItem* stage : list)
        out += item({std::to_string(stage->Stage), stage->Subject, joined(stage->AnswerList), joined(stage->HintList),
                     joined(stage->ExampleList), joined(stage->MultiexList)});
    return out;
}

std::string flag(bool value)
{
    return value ? "true" : "false";
}

} // namespace

// Values are copied out as text, so a snapshot stays as it was when the stores change later. A
// field that is not listed here can change without a comparison showing it.
StoreFields snapshotStores()
{
    return {
        {"MemberInfo::NickName", MemberInfo::NickName},
        {"MemberInfo::Coin", std::to_string(MemberInfo::Coin)},
        {"MemberInfo::CurStage", std::to_string(MemberInfo::CurStage)},
        {"MemberInfo::MyScore", std::to_string(MemberInfo::MyScore)},
        {"MemberInfo::Ad_Full_Show_Num", std::to_string(MemberInfo::Ad_Full_Show_Num)},
        {"MemberInfo::IsUpdateDirect", std::to_string(MemberInfo::IsUpdateDirect)},
        {"MemberInfo::App_Version", std::to_string(MemberInfo::App_Version)},
        {"MemberInfo::IsWaitChattingON", std::to_string(MemberInfo::IsWaitChattingON)},
        {"MemberInfo::IsMultiChecking", MemberInfo::IsMultiChecking},
        {"MemberInfo::IsHomeServerON", std::to_string(MemberInfo::IsHomeServerON)},
        {"MemberInfo::KDOfferwallPrice", std::to_string(MemberInfo::KDOfferwallPrice)},
        {"MemberInfo::MemberTable", MemberInfo::MemberTable},
        {"StartInfo::IsShow", flag(StartInfo::IsShow)},
        {"StartInfo::NoticeText", StartInfo::NoticeText},
        {"StartInfo::IsUpdate", flag(StartInfo::IsUpdate)},
        {"StartInfo::AppVersion", std::to_string(StartInfo::AppVersion)},
        {"StartInfo::IsMTShow", flag(StartInfo::IsMTShow)},
        {"AppsInfo::AppsNum", std::to_string(AppsInfo::AppsNum)},
        {"AppsInfo::AppsList", render(AppsInfo::AppsList)},
        {"AppsADSInfo::ADSList", render(AppsADSInfo::ADSList)},
        {"AppsADSInfo::ADSDialogList", render(AppsADSInfo::ADSDialogList)},
        {"StageInfo::stageInfoList", render(StageInfo::stageInfoList)},
    };
}

// Walks only `after`, which is enough for two snapshots because both hold the same keys. Coin
// going from 77 to 120 yields the single entry "MemberInfo::Coin" = "120". A reply that writes the
// value already there leaves no trace.
StoreFields changedFields(const StoreFields& before, const StoreFields& after)
{
    StoreFields changed;
    for (const auto& [key, value] : after) {
        auto it = before.find(key);
        if (it == before.end() || it->second != value)
            changed[key] = value;
    }
    return changed;
}

void fillStoresWithOldValues()
{
    // Must come first: the items below are appended, so without it a second call would leave two
    // old items in each list, and flags turned on by an earlier case would stay on.
    resetStores();
    MemberInfo::NickName = "old";
    // The numbers differ from field to field, so a value that lands in the wrong field shows up as
    // well.
    MemberInfo::Coin = 77;
    MemberInfo::CurStage = 9;
    MemberInfo::MyScore = 55;
    MemberInfo::Ad_Full_Show_Num = 11;
    MemberInfo::IsUpdateDirect = 12;
    MemberInfo::App_Version = 13;
    MemberInfo::IsWaitChattingON = 14;
    MemberInfo::IsMultiChecking = "old";
    MemberInfo::IsHomeServerON = 15;
    MemberInfo::KDOfferwallPrice = 16;
    MemberInfo::MemberTable = "old";
    StartInfo::NoticeText = "old";
    StartInfo::AppVersion = 17;
    AppsInfo::AppsNum = 18;

    AppsInfoItem* app = AppsInfoItem::create();
    app->PackageName = "old";
    AppsInfo::AppsList.pushBack(app);
    AppsADSInfoItem* ad = AppsADSInfoItem::create();
    ad->PackageName = "old";
    AppsADSInfo::ADSList.pushBack(ad);
    AppsADSInfoItem* dialog = AppsADSInfoItem::create();
    dialog->PackageName = "old";
    AppsADSInfo::ADSDialogList.pushBack(dialog);
    StageInfoItem* stage = StageInfoItem::create();
    stage->Stage = 99;
    stage->Subject = "old";
    StageInfo::stageInfoList.pushBack(stage);
}

void resetStores()
{
    resetGameStores();
}

void NetTest::SetUp()
{
    transport = std::make_shared<engine::ScriptedHttpTransport>();
    engine::HttpClient::getInstance()->setTransport(transport);
    // The base URL is shared by all managers, so it is set again for each test.
    NetManager::setBaseUrl(NetManager::kDefaultBaseUrl);
    fillStoresWithOldValues();
}

void NetTest::TearDown()
{
    resetStores();
    // Drops the replies never answered, with the requests they hold.
    engine::HttpClient::destroyInstance();
    transport.reset();
    // Tasks still queued would otherwise run in the first frame of a later test.
    engine::engineThreadQueue().clear();
    engine::AutoreleasePool::current().drain();
}

engine::ScriptedHttpTransport::RecordedRequest NetTest::lastRequest() const
{
    auto requests = transport->requests();
    if (requests.empty()) {
        // A fatal assertion needs a function returning void, so this records the failure and hands
        // back an empty record for the test to go on with.
        ADD_FAILURE() << "no request was made";
        return {};
    }
    return requests.back();
}

// With several requests pending, replies go out in the order the requests were made. The queue
// runs even when nothing was pending, and that failure does not end the test.
void NetTest::answer(long status, const std::string& body)
{
    EXPECT_TRUE(transport->answerOldest(status, body)) << "no request was pending";
    runFrame();
}

void NetTest::failTransport()
{
    EXPECT_TRUE(transport->failOldest()) << "no request was pending";
    runFrame();
}

// Runs the queued engine tasks only; no director or scheduler is stepped.
void NetTest::runFrame()
{
    engine::engineThreadQueue().runPending();
}

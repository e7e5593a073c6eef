// The fourteen server calls, each aspect as one table over all of them: what
// goes out, what a reply writes into the stores, what the owner hears.

#include "net/NetTestSupport.h"

#include "net/NetManager.h"
#include "net/RecordingOwner.h"
#include "net/StartInfo.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Base64 of the member id is "bT8/Pz8+Pw==": "+", "/" and "=" all go out as they are.
constexpr const char* kMemberId = "m\?\?\?\?>\?"; // escaped: "??>" would read as a trigraph
constexpr const char* kMemberIdBase64 = "bT8/Pz8+Pw==";
constexpr const char* kPackage = "com.brightleaf.quiz";
constexpr const char* kPackageBase64 = "Y29tLmJyaWdodGxlYWYucXVpeg==";

struct CallCase {
    std::string name;
    Starter start;
    std::string path;
    std::string body;
};

const std::vector<CallCase>& allCalls()
{
    static const std::vector<CallCase> calls = {
        {"Sp_AppsNum", starter<Sp_AppsNum>(), "Apps/AppsNum.jsp", ""},
        {"Sp_Apps", starter<Sp_Apps>(kPackage), "Apps/Apps.jsp", std::string("PackageName=") + kPackageBase64},
        {"Sp_MemberInfo", starter<Sp_MemberInfo>(kMemberId), "Bright/Leaf/MemberInfo.jsp",
         std::string("MemberID=") + kMemberIdBase64},
        {"Sp_Info", starter<Sp_Info>(), "Bright/Leaf/Info.jsp", ""},
        {"Sp_Start", starter<Sp_Start>(kPackage), "Start/Start.jsp", std::string("PackageName=") + kPackage},
        {"Sp_AppsADS", starter<Sp_AppsADS>(kPackage), "AppsADS/AppsADS.jsp",
         std::string("PackageName=") + kPackageBase64},
        {"Sp_AppsADSDialog", starter<Sp_AppsADSDialog>(kPackage), "AppsADS/AppsADSDialog.jsp",
         std::string("PackageName=") + kPackageBase64},
        {"Sp_QList", starter<Sp_QList>(), "Multi/Bright/Leaf/QList.jsp", ""},
        {"Sp_UpdateStage", starter<Sp_UpdateStage>(kMemberId), "Bright/Leaf/UpdateCurStage.jsp",
         std::string("MemberID=") + kMemberIdBase64},
        {"Sp_UpdateShowAnswer", starter<Sp_UpdateShowAnswer>(kMemberId, 1), "Bright/Leaf/UpdateShowAnswer.jsp",
         std::string("MemberID=") + kMemberIdBase64 + "&Type=1"},
        {"Sp_UpdateNickName", starter<Sp_UpdateNickName>(kMemberId, "별빛여우"), "Bright/Leaf/UpdateNickName.jsp",
         std::string("MemberID=") + kMemberIdBase64 + "&NickName=별빛여우"},
        {"Sp_UpdateNickNameChange", starter<Sp_UpdateNickNameChange>(kMemberId, "달빛곰"),
         "Bright/Leaf/UpdateNickNameChange.jsp", std::string("MemberID=") + kMemberIdBase64 + "&NickName=달빛곰"},
        {"Sp_UpdateOfferCoin", starter<Sp_UpdateOfferCoin>(kMemberId, "300"), "Bright/Leaf/UpdateCoin.jsp",
         std::string("MemberID=") + kMemberIdBase64 + "&Coin=MzAw"},
        {"Sp_UpdateCoinInApp", starter<Sp_UpdateCoinInApp>(kMemberId, "coin_pack_1"), "Bright/Leaf/UpdateCoinInApp.jsp",
         std::string("MemberID=") + kMemberIdBase64 + "&ProductId=Y29pbl9wYWNrXzE="},
    };
    return calls;
}

const CallCase& callNamed(const std::string& name)
{
    for (const CallCase& call : allCalls())
        if (call.name == name)
            return call;
    throw std::logic_error("no call " + name);
}

struct ReplyCase {
    std::string call;
    std::string reply;
    StoreFields changes; // the store fields the reply changes, with their new values
    std::string event;
};

class ServerCallsTest : public NetTest {
protected:
    // Each case starts from the old store values with a fresh record.
    void expectReplies(const std::vector<ReplyCase>& cases)
    {
        for (const ReplyCase& c : cases) {
            SCOPED_TRACE(c.call + " " + c.reply);
            fillStoresWithOldValues();
            owner.events.clear();
            EXPECT_EQ(runWithReply(callNamed(c.call), 200, c.reply), c.changes);
            EXPECT_EQ(owner.events, std::vector<std::string>{c.event});
        }
    }

    // Starts the call, answers it and returns the store fields that changed.
    StoreFields runWithReply(const CallCase& call, long status, const std::string& body)
    {
        StoreFields before = snapshotStores();
        std::unique_ptr<ServerCall> object = call.start(owner);
        answer(status, body);
        return changedFields(before, snapshotStores());
    }

    RecordingOwner owner;
};

TEST_F(ServerCallsTest, PostsTheExactPathAndBody)
{
    for (const CallCase& call : allCalls()) {
        SCOPED_TRACE(call.name);
        transport->clearRecord();
        std::unique_ptr<ServerCall> object = call.start(owner);

        auto requests = transport->requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, engine::HttpRequest::Type::Post);
        EXPECT_EQ(requests[0].url, std::string("http://127.0.0.1:8080/") + call.path);
        EXPECT_EQ(requests[0].bodyText(), call.body);
        EXPECT_EQ(requests[0].headers,
                  std::vector<std::string>{"Content-Type: application/x-www-form-urlencoded; charset=utf-8"});
        EXPECT_TRUE(owner.events.empty());
    }
}

TEST_F(ServerCallsTest, FullReplyFillsTheStores)
{
    const std::vector<ReplyCase> cases = {
        {"Sp_AppsNum", R"({"result":1,"AppsNum":4})", {{"AppsInfo::AppsNum", "4"}}, "onSp_AppsNumSuccess"},
        {"Sp_Apps",
         R"({"result":1,"List":[{"PackageName":"p1","AppName":"낱말","AppContent":"c1","AppIconUrl":"i1","LinkUrl":"l1"},)"
         R"({"PackageName":"p2","AppName":"n2","AppContent":"c2","AppIconUrl":"i2","LinkUrl":"l2"}]})",
         {{"AppsInfo::AppsList", "{p1|낱말|c1|i1|l1}{p2|n2|c2|i2|l2}"}},
         "onSp_AppsSuccess"},
        {"Sp_MemberInfo",
         R"({"result":1,"NickName":"별빛여우","Coin":120,"CurStage":4,"Score":31})",
         {{"MemberInfo::NickName", "별빛여우"},
          {"MemberInfo::Coin", "120"},
          {"MemberInfo::CurStage", "4"},
          {"MemberInfo::MyScore", "31"}},
         "onSp_MemberInfoSuccess"},
        {"Sp_Info",
         R"({"result":1,"Ad_Full_Show_Num":3,"IsUpdateDirect":1,"App_Version":27,"IsWaitChattingON":1,)"
         R"("IsMultiChecking":"점검 중","IsHomeServerON":0,"KDOfferwallPrice":50,"MemberTable":"members"})",
         {{"MemberInfo::Ad_Full_Show_Num", "3"},
          {"MemberInfo::IsUpdateDirect", "1"},
          {"MemberInfo::App_Version", "27"},
          {"MemberInfo::IsWaitChattingON", "1"},
          {"MemberInfo::IsMultiChecking", "점검 중"},
          {"MemberInfo::IsHomeServerON", "0"},
          {"MemberInfo::KDOfferwallPrice", "50"},
          {"MemberInfo::MemberTable", "members"}},
         "onSp_InfoSuccess"},
        {"Sp_Start",
         R"({"result":1,"IsShow":1,"NoticeText":"공지","IsUpdate":1,"AppVersion":28,"IsMTShow":1})",
         {{"StartInfo::IsShow", "true"},
          {"StartInfo::NoticeText", "공지"},
          {"StartInfo::IsUpdate", "true"},
          {"StartInfo::AppVersion", "28"},
          {"StartInfo::IsMTShow", "true"}},
         "onSp_StartSuccess"},
        {"Sp_AppsADS",
         R"({"result":1,"List":[{"PackageName":"p","LinkUrl":"l","ImageUrl":"img","Title":"t","Content":"c","IconUrl":"i"}]})",
         {{"AppsADSInfo::ADSList", "{p|l|img|t|c|i}"}},
         "onSp_AppsADSSuccess"},
        {"Sp_AppsADSDialog",
         R"({"result":1,"List":[{"PackageName":"p","LinkUrl":"l","ImageUrl":"img","Title":"t","Content":"c","IconUrl":"i"}]})",
         {{"AppsADSInfo::ADSDialogList", "{p|l||t|c|i}"}},
         "onSp_AppsADSDialogSuccess"},
        {"Sp_QList",
         R"({"result":1,"ListArray":[{"Stage":1,"Subject":"동물","AnswerList":["사자","호랑이"],"HintList":["h1","h2"],)"
         R"("ExampleList":["e1","e2"],"MultiexList":["m1"]},{"Stage":2,"Subject":"과일","AnswerList":["사과"],"HintList":[],)"
         R"("ExampleList":[],"MultiexList":[]}]})",
         {{"StageInfo::stageInfoList", "{1|동물|사자,호랑이|h1,h2|e1,e2|m1}{2|과일|사과|||}"}},
         "onSp_QListSuccess"},
        {"Sp_UpdateStage", R"({"result":1,"CurStage":5})", {{"MemberInfo::CurStage", "5"}}, "onSp_UpdateStageSuccess"},
        {"Sp_UpdateShowAnswer",
         R"({"result":1,"Coin":62})",
         {{"MemberInfo::Coin", "62"}},
         "onSp_UpdateShowAnswerSuccess(1)"},
        {"Sp_UpdateNickName", R"({"result":1})", {}, "onSp_UpdateNickNameSuccess"},
        {"Sp_UpdateNickNameChange",
         R"({"result":1,"Coin":67,"NickName":"달빛곰"})",
         {{"MemberInfo::Coin", "67"}, {"MemberInfo::NickName", "달빛곰"}},
         "onSp_UpdateNickNameChangeSuccess"},
        {"Sp_UpdateOfferCoin",
         R"({"result":1,"Coin":377})",
         {{"MemberInfo::Coin", "377"}},
         "onSp_UpdateOfferCoinSuccess"},
        {"Sp_UpdateCoinInApp",
         R"({"result":1,"Coin":1077,"InAppCoin":1000})",
         {{"MemberInfo::Coin", "1077"}},
         "onSp_UpdateCoinInAppSuccess(1000)"},
    };
    expectReplies(cases);
}

// Every key missing, and every key of the wrong type: both take the defaults.
TEST_F(ServerCallsTest, MissingAndWrongTypedKeysTakeTheirDefaults)
{
    const StoreFields memberDefaults = {{"MemberInfo::NickName", ""},
                                        {"MemberInfo::Coin", "0"},
                                        {"MemberInfo::CurStage", "1"},
                                        {"MemberInfo::MyScore", "0"}};
    const StoreFields infoDefaults = {{"MemberInfo::Ad_Full_Show_Num", "0"}, {"MemberInfo::IsUpdateDirect", "0"},
                                      {"MemberInfo::App_Version", "0"},      {"MemberInfo::IsWaitChattingON", "0"},
                                      {"MemberInfo::IsMultiChecking", ""},   {"MemberInfo::IsHomeServerON", "0"},
                                      {"MemberInfo::KDOfferwallPrice", "0"}, {"MemberInfo::MemberTable", ""}};
    // The flags stay off: only the number 1 turns them on.
    const StoreFields startDefaults = {{"StartInfo::NoticeText", ""}, {"StartInfo::AppVersion", "0"}};

    const std::vector<ReplyCase> cases = {
        {"Sp_AppsNum", R"({"result":1})", {{"AppsInfo::AppsNum", "0"}}, "onSp_AppsNumSuccess"},
        {"Sp_AppsNum", R"({"result":1,"AppsNum":"4"})", {{"AppsInfo::AppsNum", "0"}}, "onSp_AppsNumSuccess"},
        {"Sp_AppsNum", R"({"result":1,"AppsNum":4294967296})", {{"AppsInfo::AppsNum", "0"}}, "onSp_AppsNumSuccess"},
        {"Sp_Apps", R"({"result":1})", {{"AppsInfo::AppsList", ""}}, "onSp_AppsSuccess"},
        {"Sp_Apps", R"({"result":1,"List":{"PackageName":"p"}})", {{"AppsInfo::AppsList", ""}}, "onSp_AppsSuccess"},
        {"Sp_Apps",
         R"({"result":1,"List":[7,{"PackageName":5,"AppName":"n","AppContent":null,"AppIconUrl":[],"LinkUrl":{}}]})",
         {{"AppsInfo::AppsList", "{||||}{|n|||}"}},
         "onSp_AppsSuccess"},
        {"Sp_MemberInfo", R"({"result":1})", memberDefaults, "onSp_MemberInfoSuccess"},
        {"Sp_MemberInfo", R"({"result":1,"NickName":5,"Coin":"120","CurStage":2.5,"Score":true})", memberDefaults,
         "onSp_MemberInfoSuccess"},
        {"Sp_Info", R"({"result":1})", infoDefaults, "onSp_InfoSuccess"},
        {"Sp_Info",
         R"({"result":1,"Ad_Full_Show_Num":"3","IsUpdateDirect":true,"App_Version":1e12,"IsWaitChattingON":[1],)"
         R"("IsMultiChecking":1,"IsHomeServerON":null,"KDOfferwallPrice":{},"MemberTable":false})",
         infoDefaults, "onSp_InfoSuccess"},
        {"Sp_Start", R"({"result":1})", startDefaults, "onSp_StartSuccess"},
        {"Sp_Start", R"({"result":1,"IsShow":"1","NoticeText":3,"IsUpdate":true,"AppVersion":"28","IsMTShow":[1]})",
         startDefaults, "onSp_StartSuccess"},
        {"Sp_AppsADS", R"({"result":1})", {{"AppsADSInfo::ADSList", ""}}, "onSp_AppsADSSuccess"},
        {"Sp_AppsADS",
         R"({"result":1,"List":[{"Title":9,"Content":"c"}]})",
         {{"AppsADSInfo::ADSList", "{||||c|}"}},
         "onSp_AppsADSSuccess"},
        {"Sp_AppsADSDialog", R"({"result":1})", {{"AppsADSInfo::ADSDialogList", ""}}, "onSp_AppsADSDialogSuccess"},
        {"Sp_AppsADSDialog",
         R"({"result":1,"List":"none"})",
         {{"AppsADSInfo::ADSDialogList", ""}},
         "onSp_AppsADSDialogSuccess"},
        // Without a usable "ListArray" the old catalogue stays.
        {"Sp_QList", R"({"result":1})", {}, "onSp_QListSuccess"},
        {"Sp_QList", R"({"result":1,"ListArray":{"Stage":1}})", {}, "onSp_QListSuccess"},
        // A non-text answer keeps its place, so the answers after it stay with their questions.
        {"Sp_QList",
         R"({"result":1,"ListArray":[5,{"Stage":"3","Subject":7,"AnswerList":["a",9,"c"],"HintList":"h"}]})",
         {{"StageInfo::stageInfoList", "{0|||||}{0||a,,c|||}"}},
         "onSp_QListSuccess"},
        {"Sp_QList", R"({"result":1,"ListArray":[]})", {{"StageInfo::stageInfoList", ""}}, "onSp_QListSuccess"},
        {"Sp_UpdateStage", R"({"result":1})", {{"MemberInfo::CurStage", "1"}}, "onSp_UpdateStageSuccess"},
        {"Sp_UpdateStage",
         R"({"result":1,"CurStage":"5"})",
         {{"MemberInfo::CurStage", "1"}},
         "onSp_UpdateStageSuccess"},
        {"Sp_UpdateShowAnswer", R"({"result":1})", {{"MemberInfo::Coin", "0"}}, "onSp_UpdateShowAnswerSuccess(1)"},
        {"Sp_UpdateShowAnswer",
         R"({"result":1,"Coin":-1e10})",
         {{"MemberInfo::Coin", "0"}},
         "onSp_UpdateShowAnswerSuccess(1)"},
        {"Sp_UpdateNickName", R"({"result":1,"NickName":"ignored"})", {}, "onSp_UpdateNickNameSuccess"},
        {"Sp_UpdateNickNameChange",
         R"({"result":1})",
         {{"MemberInfo::Coin", "0"}, {"MemberInfo::NickName", ""}},
         "onSp_UpdateNickNameChangeSuccess"},
        {"Sp_UpdateNickNameChange",
         R"({"result":1,"Coin":"67","NickName":["달빛곰"]})",
         {{"MemberInfo::Coin", "0"}, {"MemberInfo::NickName", ""}},
         "onSp_UpdateNickNameChangeSuccess"},
        {"Sp_UpdateOfferCoin", R"({"result":1})", {{"MemberInfo::Coin", "0"}}, "onSp_UpdateOfferCoinSuccess"},
        {"Sp_UpdateOfferCoin",
         R"({"result":1,"Coin":37.5})",
         {{"MemberInfo::Coin", "0"}},
         "onSp_UpdateOfferCoinSuccess"},
        {"Sp_UpdateCoinInApp", R"({"result":1})", {{"MemberInfo::Coin", "0"}}, "onSp_UpdateCoinInAppSuccess(0)"},
        {"Sp_UpdateCoinInApp",
         R"({"result":1,"Coin":"1077","InAppCoin":"1000"})",
         {{"MemberInfo::Coin", "0"}},
         "onSp_UpdateCoinInAppSuccess(0)"},
    };
    expectReplies(cases);
}

TEST_F(ServerCallsTest, TextsThatAreNotUtf8ReachTheStoresAsReplacementCharacters)
{
    // Raw bytes that are not UTF-8, and a lone surrogate escape that JsonCpp
    // turns into such bytes; each bad byte becomes one U+FFFD.
    const std::string R = "\xEF\xBF\xBD";
    const std::vector<ReplyCase> cases = {
        {"Sp_MemberInfo",
         "{\"result\":1,\"NickName\":\"\xFF\xFE\xEB\xB3\x84\",\"Coin\":5,\"CurStage\":2,\"Score\":1}",
         {{"MemberInfo::NickName", R + R + "별"},
          {"MemberInfo::Coin", "5"},
          {"MemberInfo::CurStage", "2"},
          {"MemberInfo::MyScore", "1"}},
         "onSp_MemberInfoSuccess"},
        {"Sp_Apps",
         R"({"result":1,"List":[{"AppName":"a\udc00b"}]})",
         {{"AppsInfo::AppsList", "{|a" + R + R + R + "b|||}"}},
         "onSp_AppsSuccess"},
        {"Sp_QList",
         "{\"result\":1,\"ListArray\":[{\"Stage\":1,\"Subject\":\"\xC0\xAF\",\"AnswerList\":[\"\xEA\xB0\"]}]}",
         {{"StageInfo::stageInfoList", "{1|" + R + R + "|" + R + R + "|||}"}},
         "onSp_QListSuccess"},
    };
    expectReplies(cases);
}

TEST_F(ServerCallsTest, RefusalsAndUnusableRepliesChangeNoStore)
{
    struct FailureCase {
        std::string name;
        long status;
        std::string body;
        int code;
    };
    // The reply keys ride along each refusal to show they are not read.
    const std::vector<FailureCase> failures = {
        {"result 0", 200, R"({"result":0,"Coin":5,"CurStage":5,"AppsNum":5,"List":[],"ListArray":[],"IsShow":1})", 0},
        {"result -100", 200, R"({"result":-100,"Coin":5,"NickName":"x","List":[],"ListArray":[]})", -100},
        {"result -200", 200, R"({"result":-200,"Coin":5,"NickName":"x"})", -200},
        {"not JSON", 200, "<html>Internal error</html>", -999},
        {"empty body", 200, "", -999},
        {"empty object", 200, "{}", -999},
        {"text result", 200, R"({"result":"1","Coin":5})", -999},
        {"fractional result", 200, R"({"result":1.5,"Coin":5})", -999},
        {"array document", 200, R"([{"result":1}])", -999},
        {"HTTP 500 with a good body", 500, R"({"result":1,"Coin":5})", -999},
    };
    for (const CallCase& call : allCalls()) {
        for (const FailureCase& failure : failures) {
            SCOPED_TRACE(call.name + " / " + failure.name);
            fillStoresWithOldValues();
            owner.events.clear();
            EXPECT_EQ(runWithReply(call, failure.status, failure.body), StoreFields{});
            EXPECT_EQ(owner.events,
                      std::vector<std::string>{"on" + call.name + "Fail(" + std::to_string(failure.code) + ")"});
        }

        SCOPED_TRACE(call.name + " / transport failure");
        owner.events.clear();
        StoreFields before = snapshotStores();
        std::unique_ptr<ServerCall> object = call.start(owner);
        failTransport();
        EXPECT_EQ(changedFields(before, snapshotStores()), StoreFields{});
        EXPECT_EQ(owner.events, std::vector<std::string>{"on" + call.name + "Fail(-999)"});
    }
}

TEST_F(ServerCallsTest, AReplyAfterTheCallWasDeletedReachesNobody)
{
    for (const CallCase& call : allCalls()) {
        SCOPED_TRACE(call.name);
        StoreFields before = snapshotStores();
        std::unique_ptr<ServerCall> object = call.start(owner);
        object.reset();
        answer(200,
               R"({"result":1,"Coin":5,"CurStage":5,"AppsNum":5,"List":[],"ListArray":[],"IsShow":1,"NickName":"x"})");
        EXPECT_EQ(changedFields(before, snapshotStores()), StoreFields{});
        EXPECT_TRUE(owner.events.empty());
    }
}

TEST_F(ServerCallsTest, TheOwnerMayDeleteTheCallInsideItsCallback)
{
    for (const CallCase& call : allCalls()) {
        SCOPED_TRACE(call.name);
        for (bool succeed : {true, false}) {
            owner.events.clear();
            std::unique_ptr<ServerCall> object = call.start(owner);
            owner.deleteInCallback = &object;
            if (succeed)
                answer(200, R"({"result":1})");
            else
                failTransport();
            owner.deleteInCallback = nullptr;
            EXPECT_EQ(object, nullptr);
            EXPECT_EQ(owner.events.size(), 1u);
        }
    }
}

TEST_F(ServerCallsTest, ANullDelegateDropsTheOutcomeButKeepsTheStores)
{
    Sp_MemberInfo call;
    call.execute(kMemberId);
    answer(200, R"({"result":1,"Coin":120})");
    EXPECT_EQ(snapshotStores()["MemberInfo::Coin"], "120");
}

TEST_F(ServerCallsTest, StartFlagsNeverTurnBackOff)
{
    StartInfo::IsShow = StartInfo::IsUpdate = StartInfo::IsMTShow = true;
    StoreFields changes =
        runWithReply(callNamed("Sp_Start"), 200, R"({"result":1,"IsShow":0,"IsUpdate":0,"IsMTShow":2})");
    EXPECT_EQ(changes, (StoreFields{{"StartInfo::NoticeText", ""}, {"StartInfo::AppVersion", "0"}}));
    EXPECT_TRUE(StartInfo::IsShow && StartInfo::IsUpdate && StartInfo::IsMTShow);
}

TEST_F(ServerCallsTest, ExecutingAgainDropsTheEarlierReply)
{
    Sp_UpdateShowAnswer call;
    call.setDelegate(&owner);
    call.execute(kMemberId, 0);
    call.execute(kMemberId, 1);
    ASSERT_EQ(transport->pendingCount(), 2u);
    EXPECT_EQ(transport->requests()[1].bodyText(), std::string("MemberID=") + kMemberIdBase64 + "&Type=1");
    answer(200, R"({"result":1,"Coin":10})");
    answer(200, R"({"result":1,"Coin":20})");
    EXPECT_EQ(owner.events, std::vector<std::string>{"onSp_UpdateShowAnswerSuccess(1)"});
    EXPECT_EQ(snapshotStores()["MemberInfo::Coin"], "20");
}

} // namespace

// The server calls through the real libcurl client against the real dev game
// server: what the server answers is what the calls read, and the stores end
// up as the screens expect them.

#include "net/NetTestSupport.h"

#include "net/AppsADSInfo.h"
#include "net/AppsInfo.h"
#include "net/MemberInfo.h"
#include "net/NetManager.h"
#include "net/RecordingOwner.h"
#include "net/StageInfo.h"
#include "net/StartInfo.h"
#include "support/DevStack.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/TaskQueue.h"
#include "engine/network/HttpClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr const char* kPackage = "org.brightleaf.quiz";

// Every value differs from its default, so a key lost on either side shows.
constexpr const char* kSettings = R"({
  "packageName": "org.brightleaf.quiz",
  "startingCoins": 100,
  "prices": { "hint": 10, "answer": 15, "nicknameChange": 10 },
  "coinPacks": { "coin_pack_2": 330 },
  "store": { "ordersRequired": false },
  "info": { "Ad_Full_Show_Num": 4, "IsUpdateDirect": 1, "App_Version": 7, "IsWaitChattingON": 1,
            "IsMultiChecking": "점검 중입니다", "IsHomeServerON": 1, "KDOfferwallPrice": 250,
            "MemberTable": "BL_EXCHANGE_MEMBER" },
  "start": { "IsShow": 1, "NoticeText": "공지\n둘째 줄", "IsUpdate": 1, "AppVersion": 9, "IsMTShow": 1 }
})";

// The code points of a UTF-8 text, each as its own UTF-8 string.
std::vector<std::string> characters(const std::string& text)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        out.push_back(text.substr(i, length));
        i += length;
    }
    return out;
}

// The clue the question scene shows for an answer: each syllable's initial consonant.
std::string initialConsonants(const std::string& answer)
{
    static const std::vector<std::string> initials = characters("ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ");
    std::string clue;
    for (const std::string& ch : characters(answer)) {
        if (ch.size() != 3)
            return {};
        unsigned code = ((ch[0] & 0x0F) << 12) | ((ch[1] & 0x3F) << 6) | (ch[2] & 0x3F);
        if (code < 0xAC00 || code > 0xD7A3)
            return {};
        clue += initials[(code - 0xAC00) / (21 * 28)];
    }
    return clue;
}

std::vector<std::string> splitAtCommas(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(text.substr(start, comma - start));
    parts.push_back(text.substr(start));
    return parts;
}

class GameServerExchangeTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_stack = new DevStack(kSettings); }
    static void TearDownTestSuite()
    {
        delete s_stack;
        s_stack = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_stack->started()) << s_stack->log();
        NetManager::setBaseUrl(s_stack->baseUrl());
        resetStores();
    }

    void TearDown() override
    {
        resetStores();
        NetManager::setBaseUrl(NetManager::kDefaultBaseUrl);
        engine::HttpClient::destroyInstance();
        engine::engineThreadQueue().clear();
        engine::AutoreleasePool::current().drain();
    }

    // Runs one call to its end and returns what its owner heard.
    std::string run(const Starter& start)
    {
        owner.events.clear();
        std::unique_ptr<ServerCall> call = start(owner);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (owner.events.empty() && std::chrono::steady_clock::now() < deadline) {
            engine::engineThreadQueue().runPending();
            std::this_thread::sleep_for(1ms);
        }
        return owner.events.empty() ? "no answer" : owner.events.front();
    }

    static DevStack* s_stack;
    RecordingOwner owner;
};

DevStack* GameServerExchangeTest::s_stack = nullptr;

TEST_F(GameServerExchangeTest, TheStartUpChainFillsEveryStore)
{
    const char* member = "exchange-startup";
    // In the loading scene's order.
    EXPECT_EQ(run(starter<Sp_AppsNum>()), "onSp_AppsNumSuccess");
    EXPECT_EQ(run(starter<Sp_Apps>(kPackage)), "onSp_AppsSuccess");
    EXPECT_EQ(run(starter<Sp_MemberInfo>(member)), "onSp_MemberInfoSuccess");
    EXPECT_EQ(run(starter<Sp_Info>()), "onSp_InfoSuccess");
    EXPECT_EQ(run(starter<Sp_Start>(kPackage)), "onSp_StartSuccess");
    EXPECT_EQ(run(starter<Sp_AppsADS>(kPackage)), "onSp_AppsADSSuccess");
    EXPECT_EQ(run(starter<Sp_AppsADSDialog>(kPackage)), "onSp_AppsADSDialogSuccess");
    EXPECT_EQ(run(starter<Sp_QList>()), "onSp_QListSuccess");

    StoreFields stores = snapshotStores();
    const StoreFields expected = {
        {"MemberInfo::NickName", ""},
        {"MemberInfo::Coin", "100"},
        {"MemberInfo::CurStage", "1"},
        {"MemberInfo::MyScore", "0"},
        {"MemberInfo::Ad_Full_Show_Num", "4"},
        {"MemberInfo::IsUpdateDirect", "1"},
        {"MemberInfo::App_Version", "7"},
        {"MemberInfo::IsWaitChattingON", "1"},
        {"MemberInfo::IsMultiChecking", "점검 중입니다"},
        {"MemberInfo::IsHomeServerON", "1"},
        {"MemberInfo::KDOfferwallPrice", "250"},
        {"MemberInfo::MemberTable", "BL_EXCHANGE_MEMBER"},
        {"StartInfo::IsShow", "true"},
        {"StartInfo::NoticeText", "공지\n둘째 줄"},
        {"StartInfo::IsUpdate", "true"},
        {"StartInfo::AppVersion", "9"},
        {"StartInfo::IsMTShow", "true"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(stores[key], value) << key;

    // The main menu shows AppsNum entries of the list: the count must not pass its end.
    ASSERT_GT(AppsInfo::AppsNum, 0);
    EXPECT_EQ(AppsInfo::AppsNum, static_cast<int>(AppsInfo::AppsList.size()));
    const std::string pictures = s_stack->baseUrl() + "images/";
    for (AppsInfoItem* app : AppsInfo::AppsList) {
        SCOPED_TRACE(app->PackageName);
        EXPECT_NE(app->PackageName, kPackage);
        EXPECT_FALSE(app->AppName.empty());
        EXPECT_EQ(app->AppIconUrl.rfind(pictures, 0), 0u);
        EXPECT_FALSE(app->LinkUrl.empty());
    }

    // The notice picture needs its image; the recommended-app popup its icon and no image.
    ASSERT_FALSE(AppsADSInfo::ADSList.empty());
    for (AppsADSInfoItem* ad : AppsADSInfo::ADSList) {
        SCOPED_TRACE(ad->PackageName);
        EXPECT_EQ(ad->ImageUrl.rfind(pictures, 0), 0u);
        EXPECT_FALSE(ad->LinkUrl.empty());
    }
    ASSERT_FALSE(AppsADSInfo::ADSDialogList.empty());
    for (AppsADSInfoItem* ad : AppsADSInfo::ADSDialogList) {
        SCOPED_TRACE(ad->PackageName);
        EXPECT_EQ(ad->IconUrl.rfind(pictures, 0), 0u);
        EXPECT_TRUE(ad->ImageUrl.empty());
        EXPECT_FALSE(ad->Title.empty());
    }

    // Element i is stage i + 1, five questions each; the clue is the answer's
    // initial consonants and the sixteen race tiles hold the answer's syllables.
    ASSERT_GE(StageInfo::stageInfoList.size(), 30u);
    int index = 0;
    for (StageInfoItem* stage : StageInfo::stageInfoList) {
        SCOPED_TRACE("stage " + std::to_string(++index));
        EXPECT_EQ(stage->Stage, index);
        EXPECT_FALSE(stage->Subject.empty());
        ASSERT_EQ(stage->AnswerList.size(), 5u);
        ASSERT_EQ(stage->HintList.size(), 5u);
        ASSERT_EQ(stage->ExampleList.size(), 5u);
        ASSERT_EQ(stage->MultiexList.size(), 5u);
        for (size_t q = 0; q < 5; ++q) {
            const std::string& answer = stage->AnswerList[q];
            SCOPED_TRACE(answer);
            EXPECT_FALSE(stage->HintList[q].empty());
            EXPECT_EQ(stage->ExampleList[q], initialConsonants(answer));
            std::vector<std::string> tiles = splitAtCommas(stage->MultiexList[q]);
            EXPECT_EQ(tiles.size(), 16u);
            for (const std::string& syllable : characters(answer)) {
                auto tile = std::find(tiles.begin(), tiles.end(), syllable);
                ASSERT_NE(tile, tiles.end()) << syllable;
                tiles.erase(tile);
            }
        }
    }
}

// The server owns the balance: every reply's value replaces the client's,
// and a later MemberInfo reads back what the calls did.
TEST_F(GameServerExchangeTest, AccountCallsReportTheServersValues)
{
    const char* member = "exchange-account";
    EXPECT_EQ(run(starter<Sp_MemberInfo>(member)), "onSp_MemberInfoSuccess");
    EXPECT_EQ(MemberInfo::Coin, 100);

    struct Step {
        Starter start;
        std::string event;
        int coin;
    };
    const std::vector<Step> steps = {
        {starter<Sp_UpdateNickName>(member, "별빛여우"), "onSp_UpdateNickNameSuccess", 100},
        {starter<Sp_UpdateNickNameChange>(member, "달빛곰7"), "onSp_UpdateNickNameChangeSuccess", 90},
        {starter<Sp_UpdateShowAnswer>(member, 0), "onSp_UpdateShowAnswerSuccess(0)", 80},
        {starter<Sp_UpdateShowAnswer>(member, 1), "onSp_UpdateShowAnswerSuccess(1)", 65},
        {starter<Sp_UpdateOfferCoin>(member, "300"), "onSp_UpdateOfferCoinSuccess", 365},
        {starter<Sp_UpdateCoinInApp>(member, "coin_pack_2"), "onSp_UpdateCoinInAppSuccess(330)", 695},
        {starter<Sp_UpdateStage>(member), "onSp_UpdateStageSuccess", 695},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.event);
        EXPECT_EQ(run(step.start), step.event);
        EXPECT_EQ(MemberInfo::Coin, step.coin);
    }
    EXPECT_EQ(MemberInfo::NickName, "달빛곰7");
    EXPECT_EQ(MemberInfo::CurStage, 2);

    resetStores();
    EXPECT_EQ(run(starter<Sp_MemberInfo>(member)), "onSp_MemberInfoSuccess");
    EXPECT_EQ(MemberInfo::NickName, "달빛곰7");
    EXPECT_EQ(MemberInfo::Coin, 695);
    EXPECT_EQ(MemberInfo::CurStage, 2);
}

// The refusals arrive with the codes the screens explain, and change nothing.
// The member id's Base64 holds "+", "/" and "=": the server finds the same
// member on every call only if they arrive unchanged.
TEST_F(GameServerExchangeTest, RefusalsCarryTheirCodes)
{
    const char* member = "m\?\?\?\?>\?"; // Base64 "bT8/Pz8+Pw=="
    EXPECT_EQ(run(starter<Sp_MemberInfo>("exchange-first")), "onSp_MemberInfoSuccess");
    EXPECT_EQ(run(starter<Sp_UpdateNickName>("exchange-first", "하늘고래")), "onSp_UpdateNickNameSuccess");
    EXPECT_EQ(run(starter<Sp_MemberInfo>(member)), "onSp_MemberInfoSuccess");

    EXPECT_EQ(run(starter<Sp_UpdateNickName>(member, "하늘고래")), "onSp_UpdateNickNameFail(-100)");
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(run(starter<Sp_UpdateShowAnswer>(member, 1)), "onSp_UpdateShowAnswerSuccess(1)");
    EXPECT_EQ(MemberInfo::Coin, 10);
    EXPECT_EQ(run(starter<Sp_UpdateShowAnswer>(member, 1)), "onSp_UpdateShowAnswerFail(-100)");
    EXPECT_EQ(run(starter<Sp_UpdateShowAnswer>(member, 0)), "onSp_UpdateShowAnswerSuccess(0)");
    EXPECT_EQ(MemberInfo::Coin, 0);
    EXPECT_EQ(run(starter<Sp_UpdateNickNameChange>(member, "구름")), "onSp_UpdateNickNameChangeFail(-200)");
    EXPECT_EQ(run(starter<Sp_UpdateNickNameChange>(member, "하늘고래")), "onSp_UpdateNickNameChangeFail(-100)");
    EXPECT_EQ(MemberInfo::Coin, 0);
    EXPECT_EQ(MemberInfo::NickName, "");

    // An unknown member is refused with a code of its own, not as a success.
    EXPECT_EQ(run(starter<Sp_UpdateStage>("exchange-never-seen")), "onSp_UpdateStageFail(-404)");
}

} // namespace

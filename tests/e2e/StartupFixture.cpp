/*
 * Prepares a fresh server and member for the start-up tests and compares what a client ended up
 * with against them. SetUp starts the dev stack from the settings below, then posts the member
 * into being, names it and advances it; later checks read the same parsed settings, so expected
 * values have one origin.
 */
#include "StartupFixture.h"

#include "app/KDBase64.h"
#include "support/RawFormPoster.h"

#include <json/json.h>

#include <atomic>
#include <unistd.h>

namespace {

// Parsed by SetUp and also handed to the stack as text, so it must stay valid JSON.
const char* const kSettings = R"({
  "startingCoins": 345,
  "info": {
    "Ad_Full_Show_Num": 4, "IsUpdateDirect": 0, "App_Version": 7, "IsWaitChattingON": 0,
    "IsMultiChecking": "점검 중입니다", "IsHomeServerON": 1, "KDOfferwallPrice": 123,
    "MemberTable": "E2E_MEMBER"
  },
  "start": { "IsShow": 1, "NoticeText": "종단 시험 공지\n둘째 줄", "IsUpdate": 0, "AppVersion": 9, "IsMTShow": 0 }
})";

} // namespace

void StartupFixture::SetUp()
{
    ASSERT_TRUE(Json::Reader().parse(kSettings, settings));
    stack = std::make_unique<DevStack>(kSettings);
    ASSERT_TRUE(stack->started()) << stack->log();

    // Process id plus counter keeps ids distinct across parallel runs and across tests in one
    // process.
    static std::atomic<int> counter{0};
    memberId = "e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    const std::string member = "MemberID=" + encoded(memberId);
    ASSERT_EQ(post("Bright/Leaf/MemberInfo.jsp", member)["result"].asInt(), 1);
    ASSERT_EQ(post("Bright/Leaf/UpdateNickName.jsp", member + "&NickName=" + nickname)["result"].asInt(), 1);
    // Each post moves the member up one stage: with curStage 3 the loop runs for 1 and 2, so two
    // posts lead from stage 1 to 3.
    for (int stage = 1; stage < curStage; ++stage)
        ASSERT_EQ(post("Bright/Leaf/UpdateCurStage.jsp", member)["result"].asInt(), 1);
}

Json::Value StartupFixture::post(const std::string& path, const std::string& body)
{
    RawFormPoster poster;
    const auto reply = poster.post(stack->baseUrl() + path, body);
    Json::Value parsed;
    // ASSERT needs a void function, hence EXPECT. After a failed transport the returned value is
    // null, whose "result" reads as 0, so the checks in SetUp still stop the test.
    EXPECT_TRUE(reply.transportSucceeded && Json::Reader().parse(reply.body, parsed)) << path << ": " << reply.body;
    return parsed;
}

std::string StartupFixture::encoded(const std::string& value)
{
    return KDBase64::getInstance()->Base64Encode(value);
}

void StartupFixture::expectMemberInfo(const Json::Value& member)
{
    const Json::Value& info = settings["info"];
    EXPECT_EQ(member["NickName"].asString(), nickname);
    EXPECT_EQ(member["Coin"].asInt(), settings["startingCoins"].asInt());
    EXPECT_EQ(member["CurStage"].asInt(), curStage);
    EXPECT_EQ(member["MyScore"].asInt(), 0);
    for (const char* key : {"Ad_Full_Show_Num", "IsUpdateDirect", "App_Version", "IsWaitChattingON", "IsHomeServerON",
                            "KDOfferwallPrice"})
        EXPECT_EQ(member[key].asInt(), info[key].asInt()) << key;
    for (const char* key : {"IsMultiChecking", "MemberTable"})
        EXPECT_EQ(member[key].asString(), info[key].asString()) << key;
}

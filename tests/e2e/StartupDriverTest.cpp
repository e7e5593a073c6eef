// The real program, headless under the driver, against the real dev stack:
// its eight start-up calls bring the server's member and settings home.
#include "StartupFixture.h"

#include "platform/DriverClient.h"
#include "support/DevStack.h"

#include <cstdlib>
#include <string>
#include <vector>

using StartupDriverTest = StartupFixture;

TEST_F(StartupDriverTest, StartUpChainFillsTheMemberFromTheServer)
{
    DriverClient driver({"--server", stack->baseUrl(), "--realtime-a", stack->realtimeA(), "--realtime-b",
                         stack->realtimeB(), "--member-id", memberId, "--package", kPackageName});
    Json::Value mainMenu;
    mainMenu["scene"] = 1001;
    ASSERT_TRUE(driver.waitFor(mainMenu, 30)) << "the main menu never replaced the loading scene";

    const Json::Value state = driver.send("state");
    ASSERT_TRUE(state["ok"].asBool()) << state.toStyledString();
    EXPECT_EQ(state["scene"].asInt(), 1001);
    expectMemberInfo(state["member"]);
    EXPECT_FALSE(state["socket"]["client"].asBool());
    EXPECT_FALSE(state["socket"]["connected"].asBool());
    driver.send("quit");
    EXPECT_EQ(driver.waitForExit(10), 0);
}

// A forced update from the server: "업데이트" opens this app's store page and
// ends the game, "취소" only ends it. The process is gone once the answer is
// written, so the answer itself carries the host calls made on the way out.
TEST(StartupUpdateDriverTest, TheUpdatePromptEndsTheGameAndTheAnswerTellsHow)
{
    if (std::system("command -v node >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "node is not installed: no dev stack to play against";
    DevStack stack(R"({"info": {"IsUpdateDirect": 1, "App_Version": 99}})");
    ASSERT_TRUE(stack.started()) << stack.log();
    const struct {
        const char* button;
        bool storePage;
    } cases[] = {{"confirm", true}, {"cancel", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        DriverClient driver({"--server", stack.baseUrl(), "--realtime-a", stack.realtimeA(), "--realtime-b",
                             stack.realtimeB(), "--member-id", "e2e-update", "--package", "org.brightleaf.quiz"});
        Json::Value dialog;
        dialog["dialog"] = true;
        ASSERT_TRUE(driver.waitFor(dialog, 30)) << "no update prompt";
        EXPECT_EQ(driver.send("dialogs")["dialogs"][0]["title"], "업데이트");
        Json::Value answer;
        answer["button"] = c.button;
        const Json::Value reply = driver.send("answerDialog", answer);
        ASSERT_TRUE(reply["ok"].asBool()) << reply.toStyledString();
        std::vector<std::string> storePages;
        for (const Json::Value& call : reply["hostCalls"])
            if (call["method"] == "JniShowAndroidMarket")
                storePages.push_back(call["args"][0].asString());
        EXPECT_EQ(storePages,
                  c.storePage ? std::vector<std::string>{"org.brightleaf.quiz"} : std::vector<std::string>{});
        EXPECT_FALSE(reply["hostCalls"].empty()) << "the answer carries the way out";
        EXPECT_EQ(driver.waitForExit(10), 0) << "the game ended";
    }
}

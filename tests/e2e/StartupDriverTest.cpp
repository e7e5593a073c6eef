// The real program, headless under the driver, against the real dev stack:
// its eight start-up calls bring the server's member and settings home.
#include "StartupFixture.h"

#include "platform/DriverClient.h"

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

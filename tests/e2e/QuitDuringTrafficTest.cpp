// Quitting the real program while its start-up calls and downloads are on
// their way: the HTTP worker is joined before the engine's state goes, so no
// reply lands in a torn-down engine. Run under the sanitizers by make test, where a use
// after free or a leak at exit ends the process with an error.
#include "StartupFixture.h"

#include "platform/DriverClient.h"

#include <chrono>
#include <thread>

using QuitDuringTrafficTest = StartupFixture;

TEST_F(QuitDuringTrafficTest, QuitWhileRepliesAreArrivingEndsCleanlyEveryTime)
{
    for (int run = 0; run < 100; ++run) {
        SCOPED_TRACE(run);
        DriverClient driver({"--server", stack->baseUrl(), "--realtime-a", stack->realtimeA(), "--realtime-b",
                             stack->realtimeB(), "--member-id", memberId, "--package", kPackageName});
        // Odd runs quit a few frames into the start-up chain, each at a
        // different call; even ones just as the main menu appears and its
        // app icons start downloading, a dozen replies on their way at once.
        Json::Value step;
        step["seconds"] = (run % 12 + 1) / 60.0;
        if (run % 2 == 0) {
            Json::Value mainMenu;
            mainMenu["scene"] = 1001;
            ASSERT_TRUE(driver.waitFor(mainMenu, 30));
            step["seconds"] = (run % 5) / 60.0;
        }
        ASSERT_TRUE(driver.send("step", step)["ok"].asBool());
        std::this_thread::sleep_for(std::chrono::microseconds(150 * (run % 7)));
        driver.send("quit");
        ASSERT_EQ(driver.waitForExit(20), 0) << "the program did not end cleanly";
    }
}

// Quitting the real program while its start-up calls are on their way: the
// HTTP worker is joined before the engine's state goes, so no reply lands in
// a torn-down engine. Run under the sanitizers by make test, where a use
// after free or a leak at exit ends the process with an error.
#include "StartupFixture.h"

#include "platform/DriverClient.h"

#include <chrono>
#include <thread>

using QuitDuringTrafficTest = StartupFixture;

TEST_F(QuitDuringTrafficTest, QuitDuringTheStartUpCallsEndsCleanlyEveryTime)
{
    for (int run = 0; run < 100; ++run) {
        SCOPED_TRACE(run);
        DriverClient driver({ "--server", stack->baseUrl(), "--realtime-a", stack->realtimeA(), "--realtime-b",
            stack->realtimeB(), "--member-id", memberId, "--package", kPackageName });
        // A few frames in, at a different point of the chain each run, with
        // the next reply on its way in real time.
        Json::Value step;
        step["seconds"] = (run % 12 + 1) / 60.0;
        ASSERT_TRUE(driver.send("step", step)["ok"].asBool());
        std::this_thread::sleep_for(std::chrono::microseconds(150 * (run % 7)));
        driver.send("quit");
        ASSERT_EQ(driver.waitForExit(20), 0) << "the program did not end cleanly";
    }
}

// Faults end to end: the real program under the driver, talking to the real
// dev stack through a proxy that breaks one thing at a time (a server that
// stops at one start-up call, a reply that never ends, one that stalls, a
// picture bomb). Each ends in the retry popup or a clean failed state, the
// game keeps answering frame by frame, and nothing the server holds is lost.
#include "app/KDBase64.h"
#include "e2e/FaultProxy.h"
#include "platform/DriverClient.h"
#include "support/DevStack.h"
#include "support/PictureFixtures.h"
#include "support/RawFormPoster.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <vector>
#include <unistd.h>

namespace {

using Fault = FaultProxy::Fault;

constexpr const char* kPackageName = "org.brightleaf.quiz";
// Real seconds, generous for a loaded two-core machine; waits end as soon as
// their condition holds.
constexpr double kStartUpTimeout = 60;
// A frame that takes longer than this is a frozen game, not a slow machine.
constexpr double kFrozenFrameSeconds = 2;

// The start-up chain's calls, in the order the loading scene makes them.
const char* const kStartUpCalls[] = {
    "Apps/AppsNum.jsp", "Apps/Apps.jsp",       "Bright/Leaf/MemberInfo.jsp", "Bright/Leaf/Info.jsp",
    "Start/Start.jsp",  "AppsADS/AppsADS.jsp", "AppsADS/AppsADSDialog.jsp",  "Multi/Bright/Leaf/QList.jsp",
};

class FaultInjectionDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::system("command -v node >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "node is not installed: no dev stack to play against";
        // Picture URLs in the replies name the proxy, so pictures pass it too.
        // No start popups: each fault is tried on a main menu that is ready at once.
        stack = std::make_unique<DevStack>("{\"publicUrl\": \"" + proxy.baseUrl()
                                           + "\", \"start\": {\"IsShow\": 0, \"IsMTShow\": 0, \"NoticeText\": \"\"}}");
        ASSERT_TRUE(stack->started()) << stack->log();
        proxy.setUpstream(stack->baseUrl());
        static std::atomic<int> counter{0};
        memberId = "e2e-faults-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    }

    std::unique_ptr<DriverClient> startGame()
    {
        return std::make_unique<DriverClient>(
            std::vector<std::string>{"--server", proxy.baseUrl(), "--realtime-a", stack->realtimeA(), "--realtime-b",
                                     stack->realtimeB(), "--member-id", memberId, "--package", kPackageName});
    }

    Json::Value serverMember()
    {
        RawFormPoster poster;
        const auto reply = poster.post(stack->baseUrl() + "Bright/Leaf/MemberInfo.jsp",
                                       "MemberID=" + KDBase64::getInstance()->Base64Encode(memberId));
        Json::Value parsed;
        EXPECT_TRUE(reply.transportSucceeded && Json::Reader().parse(reply.body, parsed)) << reply.body;
        return parsed;
    }

    // One frame, answered well within a frozen frame's time.
    static void expectFrameOnTime(DriverClient& game)
    {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(game.send("step", object({{"seconds", 1.0 / 60}}))["ok"].asBool());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, kFrozenFrameSeconds) << "one frame took " << seconds << " s";
    }

    // Steps frame by frame (each on time) until the retry popup of the
    // loading scene is open.
    static void expectRetryPopupWhileFramesRun(DriverClient& game, double timeoutSeconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
        while (game.send("dialogs")["dialogs"].empty()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no retry popup";
            ASSERT_NO_FATAL_FAILURE(expectFrameOnTime(game));
            ::usleep(20000);
        }
        const Json::Value dialogs = game.send("dialogs")["dialogs"];
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0]["tag"], 0);
        EXPECT_EQ(dialogs[0]["title"], "오류");
        EXPECT_EQ(dialogs[0]["confirm"], "재시도");
        EXPECT_EQ(game.send("state")["scene"], 1000);
    }

    // With the fault gone, "재시도" runs the chain to the main menu, and the
    // game shows what the server holds.
    void expectRetryReachesTheMainMenu(DriverClient& game)
    {
        proxy.clear();
        ASSERT_TRUE(game.send("answerDialog", object({{"button", "confirm"}}))["ok"].asBool());
        ASSERT_TRUE(game.waitFor(object({{"scene", 1001}}), kStartUpTimeout)) << "no main menu after the retry";
        const Json::Value member = game.send("state")["member"];
        const Json::Value server = serverMember();
        EXPECT_EQ(member["Coin"].asInt(), server["Coin"].asInt());
        EXPECT_EQ(member["CurStage"].asInt(), server["CurStage"].asInt());
    }

    FaultProxy proxy;
    std::unique_ptr<DevStack> stack;
    std::string memberId;
};

TEST_F(FaultInjectionDriverTest, AServerThatStopsAtAnyStartUpCallEndsInTheRetryPopupAndRetryFinishes)
{
    const size_t calls = std::size(kStartUpCalls);
    for (size_t failing = 0; failing < calls; ++failing) {
        const char* call = kStartUpCalls[failing];
        SCOPED_TRACE(call);
        std::vector<int> hitsBefore;
        for (const char* each : kStartUpCalls)
            hitsBefore.push_back(proxy.hits(each));
        proxy.inject(call, Fault::HangUp);
        auto game = startGame();
        ASSERT_NO_FATAL_FAILURE(expectRetryPopupWhileFramesRun(*game, kStartUpTimeout));
        // libcurl sends a request once more when a kept-alive connection
        // closes under it; either way the chain stops at the failed call.
        EXPECT_GT(proxy.hits(call), hitsBefore[failing]);
        for (size_t later = failing + 1; later < calls; ++later)
            EXPECT_EQ(proxy.hits(kStartUpCalls[later]), hitsBefore[later]) << kStartUpCalls[later] << " was called";
        ASSERT_NO_FATAL_FAILURE(expectRetryReachesTheMainMenu(*game));
        game->send("quit");
        EXPECT_EQ(game->waitForExit(10), 0);
    }
}

TEST_F(FaultInjectionDriverTest, AReplyThatNeverEndsIsCutOffIntoTheRetryPopup)
{
    // The largest reply of all, streamed without end by someone on the path.
    proxy.inject("Multi/Bright/Leaf/QList.jsp", Fault::Endless);
    auto game = startGame();
    ASSERT_NO_FATAL_FAILURE(expectRetryPopupWhileFramesRun(*game, kStartUpTimeout));
    ASSERT_NO_FATAL_FAILURE(expectRetryReachesTheMainMenu(*game));
    EXPECT_GT(game->send("state")["member"]["CurStage"].asInt(), 0);
    game->send("quit");
    EXPECT_EQ(game->waitForExit(10), 0);
}

TEST_F(FaultInjectionDriverTest, AReplyThatStallsTimesOutIntoTheRetryPopup)
{
    proxy.inject("Bright/Leaf/Info.jsp", Fault::Stall);
    auto game = startGame();
    // The client's read time-out is 30 s; the frames run on meanwhile.
    ASSERT_NO_FATAL_FAILURE(expectRetryPopupWhileFramesRun(*game, 30 + kStartUpTimeout));
    ASSERT_NO_FATAL_FAILURE(expectRetryReachesTheMainMenu(*game));
    game->send("quit");
    EXPECT_EQ(game->waitForExit(10), 0);
}

TEST_F(FaultInjectionDriverTest, APictureBombFailsItsIconAloneAndTheMenuStaysUsable)
{
    // 4096 x 4096 pixels in a few tens of kilobytes: 64 MiB once decoded.
    const std::string bomb = picture_fixtures::pngBytes(4096, 4096);
    const std::string bombed = "images/icon-org.brightleaf.wordchain.png";
    proxy.inject(bombed, Fault::Body, bomb);
    auto game = startGame();
    DriverClient& driver = *game;
    ASSERT_TRUE(driver.waitFor(object({{"scene", 1001}}), kStartUpTimeout));
    ASSERT_TRUE(driver.waitFor(object({{"idle", true}}), kStartUpTimeout)) << "the icons never settled";
    ASSERT_NO_FATAL_FAILURE(expectFrameOnTime(driver));
    EXPECT_EQ(proxy.hits(bombed), 1);

    const Json::Value icons =
        driver.send("find", object({{"selector", object({{"class", "KDSpriteImageDown"}})}}))["nodes"];
    ASSERT_GE(icons.size(), 2u);
    int shown = 0;
    for (const Json::Value& icon : icons)
        shown += icon.isMember("image") ? 1 : 0;
    EXPECT_EQ(shown, static_cast<int>(icons.size()) - 1) << "every icon but the bomb is shown";
    const Json::Value retry = driver.send(
        "find", object({{"selector", object({{"type", "MenuItem"}, {"image", "images/refresh_img.png"}})}}))["nodes"];
    EXPECT_EQ(retry.size(), 1u) << "the bomb's icon offers its retry image";

    ASSERT_TRUE(
        driver.send("tap", object({{"selector", object({{"image", "images/main/main_start_btn_n.png"}})}}))["ok"]
            .asBool());
    EXPECT_TRUE(driver.waitFor(object({{"scene", 2001}}), 20)) << "the single-player button still works";
    driver.send("quit");
    EXPECT_EQ(driver.waitForExit(10), 0);
}

} // namespace

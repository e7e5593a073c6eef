// A realtime server that dies in the middle of a match, end to end: the real
// program under the driver, racing the dev stack's bots, when the whole dev
// stack is killed. The race must show its server-closed popup while the
// frames keep coming on time, and the popup's button must lead back to the
// main menu of a program that still runs and quits cleanly.
#include "app/KDBase64.h"
#include "platform/DriverClient.h"
#include "support/DevStack.h"
#include "support/RawFormPoster.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr double kStartUpTimeout = 60;
constexpr double kScreenTimeout = 30;
// A frame that takes longer than this is a frozen game, not a slow machine.
constexpr double kFrozenFrameSeconds = 2;
constexpr const char* kNickname = "정전시험";
constexpr const char* kServerClosedText = "서버와의 연결이 끊어졌습니다.\n메인으로 이동합니다.";

// No start popups; a lone player is matched with bots at once, and the bots
// are too slow to end the race before the server goes.
const char* const kSettings = R"({"start": {"IsShow": 0, "IsMTShow": 0, "NoticeText": ""}, "realtime": {
    "bots": {"enabled": true, "fillAfterSeconds": 0.5, "accuracy": 0,
             "answerDelayMinSeconds": 60, "answerDelayMaxSeconds": 61, "chatChance": 0}}})";

class RealtimeOutageDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::system("command -v node >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "node is not installed: no dev stack to race against";
        stack = std::make_unique<DevStack>(kSettings);
        ASSERT_TRUE(stack->started()) << stack->log();
        memberId = "e2e-outage-" + std::to_string(::getpid());
        const std::string member = "MemberID=" + KDBase64::getInstance()->Base64Encode(memberId);
        RawFormPoster poster;
        ASSERT_TRUE(poster.post(stack->baseUrl() + "Bright/Leaf/MemberInfo.jsp", member).transportSucceeded);
        const auto named =
            poster.post(stack->baseUrl() + "Bright/Leaf/UpdateNickName.jsp", member + "&NickName=" + kNickname);
        ASSERT_NE(named.body.find("\"result\":1"), std::string::npos) << named.body;
    }

    static void tap(DriverClient& game, const Json::Value& selector)
    {
        const Json::Value answer = game.send("tap", object({{"selector", selector}}));
        ASSERT_TRUE(answer["ok"].asBool()) << selector.toStyledString() << answer.toStyledString();
    }

    // Waits, frame by frame, until a shown menu item with that picture can be pressed.
    static bool waitEnabled(DriverClient& game, const char* image)
    {
        const Json::Value item = object({{"type", "MenuItem"}, {"image", image}});
        for (int tries = 0; tries < 300; ++tries) {
            const Json::Value nodes = game.send("find", object({{"selector", item}}))["nodes"];
            if (nodes.size() == 1 && nodes[0]["enabled"].asBool())
                return true;
            game.send("step", object({{"seconds", 0.1}}));
        }
        return false;
    }

    // One frame, answered well within a frozen frame's time.
    static void expectFrameOnTime(DriverClient& game)
    {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(game.send("step", object({{"seconds", 1.0 / 60}}))["ok"].asBool());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, kFrozenFrameSeconds) << "one frame took " << seconds << " s";
    }

    // From the main menu through the waiting room into a race with the bots.
    void enterRace(DriverClient& game)
    {
        ASSERT_TRUE(game.waitFor(object({{"scene", 1001}, {"screen", 1001}}), kStartUpTimeout)) << "no main menu";
        tap(game, object({{"image", "images/main/main_start_btn2_n.png"}}));
        ASSERT_TRUE(waitEnabled(game, "images/main/main_login_endter_btn_n.png")) << "no nickname box";
        tap(game, object({{"image", "images/main/main_login_endter_btn_n.png"}}));
        const std::string entered = std::string("[입장] [") + kNickname + "]님께서 입장하였습니다";
        ASSERT_TRUE(game.waitFor(object({{"node", object({{"text", entered}})}}), kScreenTimeout))
            << "the waiting room never connected\n"
            << stack->log();
        tap(game, object({{"image", "images/multi/multi_wait_start_n.png"}}));
        ASSERT_TRUE(game.waitFor(object({{"scene", 7001}}), kScreenTimeout)) << "no race\n" << stack->log();
        ASSERT_TRUE(game.waitFor(object({{"node", object({{"textContains", "1스테이지 : "}})}}), kScreenTimeout))
            << "the first question never came up";
    }

    std::unique_ptr<DevStack> stack;
    std::string memberId;
};

} // namespace

TEST_F(RealtimeOutageDriverTest, AServerKilledMidRaceEndsInTheClosePopupAndTheMainMenu)
{
    DriverClient game({"--server", stack->baseUrl(), "--realtime-a", stack->realtimeA(), "--realtime-b",
                       stack->realtimeB(), "--member-id", memberId});
    ASSERT_NO_FATAL_FAILURE(enterRace(game));

    // Killed, not stopped: no goodbye reaches the client, only the end of its connection.
    ASSERT_EQ(::kill(stack->pid(), SIGKILL), 0);
    const Json::Value closedText = object({{"selector", object({{"text", kServerClosedText}})}});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(kScreenTimeout));
    while (game.send("find", closedText)["nodes"].empty()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no server-closed popup";
        ASSERT_NO_FATAL_FAILURE(expectFrameOnTime(game));
        ::usleep(20000);
    }
    EXPECT_EQ(game.send("state")["scene"], 7001);
    for (int frame = 0; frame < 30; ++frame)
        ASSERT_NO_FATAL_FAILURE(expectFrameOnTime(game));

    // The popup's one button leaves the race for the main menu, which is
    // usable without a server: its single-player button still leads on.
    tap(game, object({{"image", "images/popup_btn_n.png"}}));
    ASSERT_TRUE(game.waitFor(object({{"scene", 1001}}), kScreenTimeout)) << "no main menu after the popup";
    for (int frame = 0; frame < 30; ++frame)
        ASSERT_NO_FATAL_FAILURE(expectFrameOnTime(game));
    game.send("quit");
    EXPECT_EQ(game.waitForExit(10), 0);
}

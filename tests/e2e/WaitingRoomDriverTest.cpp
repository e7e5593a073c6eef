// The waiting room with two players, through the real program under the
// driver against the real dev stack with its bots: both register and enter
// and see each other come; a chat line crosses; invitations that are
// declined, left to lapse and accepted end the same way on both sides; a
// player who leaves is no longer in the room; random matching is filled by
// bots. Each player is one headless program with its own member id.
#include "platform/DriverClient.h"
#include "support/DevStack.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <set>
#include <unistd.h>

namespace {

constexpr const char* kPackageName = "org.brightleaf.quiz";
// Real seconds, generous for a loaded machine; each wait ends as soon as it holds.
constexpr double kStartUpTimeout = 60;
constexpr double kScreenTimeout = 20;
// No start popups, so that the menu is ready at once; bots fill a lone player's match quickly.
constexpr const char* kSettings = R"({"start": {"IsShow": 0, "IsMTShow": 0, "NoticeText": ""},
    "realtime": {"matchWaitSeconds": 60, "bots": {"enabled": true, "fillAfterSeconds": 0.5}}})";

constexpr const char* kInviteButton = "images/multi/multi_wait_invi_n.png";
constexpr const char* kStartButton = "images/multi/multi_wait_start_n.png";
constexpr const char* kAcceptButton = "images/multi/multi_wait_invi_receive_ok_btn_n.png";
constexpr const char* kDeclineButton = "images/multi/multi_wait_invi_receive_cancel_btn_n.png";

Json::Value nodeWith(const char* key, const std::string& value)
{
    return object({{"node", object({{key, value}})}});
}

Json::Value imageShown(const std::string& image)
{
    return nodeWith("image", image);
}

Json::Value textShown(const std::string& text)
{
    return nodeWith("text", text);
}

std::set<std::string> names(const Json::Value& players)
{
    std::set<std::string> out;
    for (const Json::Value& player : players)
        out.insert(player["name"].asString());
    return out;
}

// One player: a headless program and its nickname.
struct Player {
    std::unique_ptr<DriverClient> game;
    std::string nickname;

    DriverClient& operator*() const { return *game; }
    DriverClient* operator->() const { return game.get(); }
};

class WaitingRoomDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::system("command -v node >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "node is not installed: no dev stack to play against";
        stack = std::make_unique<DevStack>(kSettings);
        ASSERT_TRUE(stack->started()) << stack->log();
        static std::atomic<int> counter{0};
        prefix = "e2e-room-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    }

    Player startPlayer(const std::string& nickname)
    {
        Player player{std::make_unique<DriverClient>(std::vector<std::string>{
                          "--server", stack->baseUrl(), "--realtime-a", stack->realtimeA(), "--realtime-b",
                          stack->realtimeB(), "--member-id", prefix + "-" + nickname, "--package", kPackageName}),
                      nickname};
        EXPECT_TRUE(player->waitFor(object({{"scene", 1001}, {"screen", 1001}}), kStartUpTimeout));
        return player;
    }

    static void tap(DriverClient& game, const Json::Value& selector)
    {
        const Json::Value answer = game.send("tap", object({{"selector", selector}}));
        ASSERT_TRUE(answer["ok"].asBool()) << selector.toStyledString() << answer.toStyledString();
    }

    static void typeInto(DriverClient& game, const std::string& editBoxImage, const std::string& text,
                         const char* endAction)
    {
        tap(game, object({{"type", "EditBox"}, {"image", editBoxImage}}));
        ASSERT_TRUE(game.send("type", object({{"text", text}}))["ok"].asBool());
        ASSERT_TRUE(game.send("editEnd", object({{"action", endAction}}))["ok"].asBool());
    }

    // The multiplayer button, the nickname box (registering the name the
    // first time, going on with it later), and the room once it has
    // announced the player.
    void enterRoom(Player& player, bool firstTime)
    {
        tap(*player, object({{"image", "images/main/main_start_btn2_n.png"}}));
        ASSERT_TRUE(player->waitFor(object({{"screen", 1002}}), kScreenTimeout)) << "no nickname box";
        if (firstTime) {
            typeInto(*player, "images/main/main_login_nickname_bg.png", player.nickname, "done");
            tap(*player, object({{"image", "images/main/main_login_btn_n.png"}}));
        } else {
            tap(*player, object({{"image", "images/main/main_login_endter_btn_n.png"}}));
        }
        ASSERT_TRUE(player->waitFor(object({{"scene", 6001}, {"screen", 6001}}), kScreenTimeout)) << "no waiting room";
        ASSERT_TRUE(
            player->waitFor(textShown("[입장] [" + player.nickname + "]님께서 입장하였습니다"), kScreenTimeout));
    }

    // A invites B by nickname with the return key; B's panel slides in.
    void invite(Player& inviter, Player& friendPlayer)
    {
        tap(*inviter, object({{"image", kInviteButton}}));
        ASSERT_TRUE(inviter->waitFor(object({{"screen", 6005}}), kScreenTimeout));
        typeInto(*inviter, "images/multi/multi_wait_invi_editbox.png", friendPlayer.nickname, "return");
        ASSERT_TRUE(inviter->waitFor(textShown("친구 기다리는중"), kScreenTimeout)) << "the invitation did not arrive";
        ASSERT_TRUE(friendPlayer->waitFor(
            textShown(inviter.nickname + "님께서 게임에 초대하였습니다.\n참가하겠습니까?"), kScreenTimeout));
        // The panel slides in for half a second before its buttons answer.
        friendPlayer->send("step", object({{"seconds", 0.6}}));
    }

    static Json::Value state(DriverClient& game) { return game.send("state"); }

    std::unique_ptr<DevStack> stack;
    std::string prefix;
};

TEST_F(WaitingRoomDriverTest, TwoPlayersChatInviteLeaveAndAreMatchedWithBots)
{
    Player a = startPlayer("사과나무");
    Player b = startPlayer("바다거북");
    ASSERT_NO_FATAL_FAILURE(enterRoom(a, true));
    ASSERT_NO_FATAL_FAILURE(enterRoom(b, true));
    EXPECT_TRUE(a->waitFor(textShown("대기인원 : 2"), kScreenTimeout));
    EXPECT_TRUE(a->waitFor(textShown("[입장] [바다거북]님께서 입장하였습니다"), kScreenTimeout));
    EXPECT_TRUE(state(*a)["socket"]["connected"].asBool());

    // A chat line reaches the other player in the plain colour.
    typeInto(*a, "images/multi/multi_editbox_bg.png", "반가워요", "return");
    ASSERT_TRUE(b->waitFor(textShown("사과나무 : 반가워요"), kScreenTimeout));
    const Json::Value line =
        b->send("find", object({{"selector", object({{"text", "사과나무 : 반가워요"}})}}))["nodes"];
    ASSERT_EQ(line.size(), 1u);
    Json::Value black(Json::arrayValue);
    for (int channel : {0, 0, 0, 255})
        black.append(channel);
    EXPECT_EQ(line[0]["textColor"], black);

    // Declined: the inviter hears it and is back at the start button.
    ASSERT_NO_FATAL_FAILURE(invite(a, b));
    tap(*b, object({{"image", kDeclineButton}}));
    EXPECT_TRUE(a->waitFor(textShown("친구가 초대를 거절하였습니다."), kScreenTimeout));
    EXPECT_TRUE(a->waitFor(imageShown(kStartButton), kScreenTimeout));
    EXPECT_FALSE(state(*a)["multi"]["IsPVP"].asBool());
    b->send("step", object({{"seconds", 3}}));
    EXPECT_TRUE(b->send("find", object({{"selector", object({{"image", kAcceptButton}})}}))["nodes"].empty());

    // Left alone, the invitation lapses on the friend's side and ends the same way.
    a->send("step", object({{"seconds", 3}})); // the earlier toast goes
    ASSERT_NO_FATAL_FAILURE(invite(a, b));
    b->send("step", object({{"seconds", 10.5}}));
    EXPECT_TRUE(b->send("find", object({{"selector", object({{"image", kAcceptButton}})}}))["nodes"].empty());
    EXPECT_TRUE(a->waitFor(textShown("친구가 초대를 거절하였습니다."), kScreenTimeout));
    EXPECT_TRUE(a->waitFor(imageShown(kStartButton), kScreenTimeout));

    // Accepted: both see the two-row board of a friend match and its countdown.
    a->send("step", object({{"seconds", 3}}));
    ASSERT_NO_FATAL_FAILURE(invite(a, b));
    tap(*b, object({{"image", kAcceptButton}}));
    for (Player* player : {&a, &b}) {
        SCOPED_TRACE(player->nickname);
        DriverClient& game = **player;
        ASSERT_TRUE(game.waitFor(
            object({{"screen", 6006}, {"node", object({{"image", "images/multi/multi_wait_matching_bg2.png"}})}}),
            kScreenTimeout));
        const Json::Value multi = state(game)["multi"];
        EXPECT_TRUE(multi["IsPVP"].asBool());
        EXPECT_EQ(names(multi["players"]), (std::set<std::string>{"사과나무", "바다거북"}));
        // The back key does nothing during the countdown.
        game.send("key", object({{"key", "back"}}));
        EXPECT_TRUE(game.waitFor(object({{"scene", 6001}, {"node", object({{"text", "2"}})}}), kScreenTimeout));
    }
    // The match is formed and both race. A leaves with the back key and "확인"; B, left
    // alone, is told the game is off and leaves with the back key. The main menu asks
    // once for a review after the first visit to the room.
    ASSERT_TRUE(a->waitFor(object({{"scene", 7001}}), kScreenTimeout));
    ASSERT_TRUE(b->waitFor(object({{"scene", 7001}}), kScreenTimeout));
    a->send("key", object({{"key", "back"}}));
    ASSERT_TRUE(a->waitFor(object({{"screen", 7006}}), kScreenTimeout));
    tap(*a, object({{"image", "images/popup_btn_right_n.png"}}));
    ASSERT_TRUE(b->waitFor(object({{"screen", 7004}}), kScreenTimeout));
    b->send("key", object({{"key", "back"}}));
    for (Player* player : {&a, &b}) {
        ASSERT_TRUE(
            (**player).waitFor(object({{"scene", 1001}, {"node", object({{"text", "리뷰쓰기"}})}}), kScreenTimeout));
        tap(**player, object({{"type", "Label"}, {"text", "닫기"}}));
        EXPECT_EQ((**player).send("prefs")["values"]["UDKey_MainPopup_REVIEW"], 2);
    }

    // Back in the room, A leaves with the back key and the server no longer lists A.
    ASSERT_NO_FATAL_FAILURE(enterRoom(a, false));
    ASSERT_NO_FATAL_FAILURE(enterRoom(b, false));
    EXPECT_TRUE(a->waitFor(textShown("대기인원 : 2"), kScreenTimeout));
    a->send("key", object({{"key", "back"}}));
    ASSERT_TRUE(a->waitFor(object({{"scene", 1001}}), kScreenTimeout));
    EXPECT_FALSE(state(*a)["socket"]["client"].asBool());
    EXPECT_TRUE(b->waitFor(textShown("[퇴장] [사과나무]님께서 퇴장하였습니다"), kScreenTimeout));
    EXPECT_TRUE(b->waitFor(textShown("대기인원 : 1"), kScreenTimeout));

    // Random matching alone: the bots fill the match, four rows count down.
    tap(*b, object({{"image", kStartButton}}));
    EXPECT_TRUE(b->waitFor(textShown("매칭중"), kScreenTimeout));
    ASSERT_TRUE(b->waitFor(
        object({{"screen", 6006}, {"node", object({{"image", "images/multi/multi_wait_matching_bg1.png"}})}}),
        kScreenTimeout));
    const Json::Value players = state(*b)["multi"]["players"];
    ASSERT_EQ(players.size(), 4u);
    EXPECT_EQ(names(players).count("바다거북"), 1u);
    EXPECT_FALSE(state(*b)["multi"]["IsPVP"].asBool());
    // The race against the bots follows; B leaves it for the main menu.
    ASSERT_TRUE(b->waitFor(object({{"scene", 7001}}), kScreenTimeout));
    b->send("key", object({{"key", "back"}}));
    ASSERT_TRUE(b->waitFor(object({{"screen", 7006}}), kScreenTimeout));
    tap(*b, object({{"image", "images/popup_btn_right_n.png"}}));
    EXPECT_TRUE(b->waitFor(object({{"scene", 1001}}), kScreenTimeout));

    for (Player* player : {&a, &b}) {
        (**player).send("quit");
        EXPECT_EQ((**player).waitForExit(10), 0);
    }
}

} // namespace

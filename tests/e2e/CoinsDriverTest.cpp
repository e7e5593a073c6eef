// The coin economy through the real program under the driver against the
// real dev stack: a member out of coins earns some with a video, buys a pack
// in the shop, and installs an app of the house offerwall, which pays once.
// The server's balance is the reference for every coin label and alert.
#include "app/KDBase64.h"
#include "platform/DriverClient.h"
#include "support/DevStack.h"
#include "support/RawFormPoster.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

constexpr const char* kPackageName = "org.brightleaf.quiz";
constexpr double kStartUpTimeout = 60;
constexpr double kScreenTimeout = 20;

std::string encoded(const std::string& value)
{
    return KDBase64::getInstance()->Base64Encode(value);
}

class CoinsDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::system("command -v node >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "node is not installed: no dev stack to play against";
        // The coin road starts from a main menu without the start popups.
        // Bots fill a lone player's match at once, so the race is reached quickly.
        stack = std::make_unique<DevStack>(R"({"start": {"IsShow": 0, "IsMTShow": 0, "NoticeText": ""},
            "realtime": {"bots": {"enabled": true, "fillAfterSeconds": 1}}})");
        ASSERT_TRUE(stack->started()) << stack->log();
        memberId = "e2e-coins-" + std::to_string(::getpid());
    }

    Json::Value post(const std::string& path, const std::string& body)
    {
        RawFormPoster poster;
        const auto reply = poster.post(stack->baseUrl() + path, body);
        Json::Value parsed;
        EXPECT_TRUE(reply.transportSucceeded && Json::Reader().parse(reply.body, parsed)) << path << ": " << reply.body;
        return parsed;
    }
    int serverCoins() { return post("Bright/Leaf/MemberInfo.jsp", "MemberID=" + encoded(memberId))["Coin"].asInt(); }

    void startGame()
    {
        game = std::make_unique<DriverClient>(
            std::vector<std::string>{"--server", stack->baseUrl(), "--realtime-a", stack->realtimeA(), "--realtime-b",
                                     stack->realtimeB(), "--member-id", memberId, "--package", kPackageName});
        ASSERT_TRUE(game->waitFor(object({{"scene", 1001}, {"screen", 1001}}), kStartUpTimeout)) << "no main menu";
    }

    Json::Value find(const Json::Value& selector)
    {
        return game->send("find", object({{"selector", selector}}))["nodes"];
    }
    void tap(const Json::Value& selector)
    {
        const Json::Value answer = game->send("tap", object({{"selector", selector}}));
        ASSERT_TRUE(answer["ok"].asBool()) << selector.toStyledString() << answer.toStyledString();
    }
    void tapImage(const char* image) { tap(object({{"image", image}})); }
    bool waitForNode(const Json::Value& selector)
    {
        return game->waitFor(object({{"node", selector}}), kScreenTimeout);
    }
    void step(double seconds) { game->send("step", object({{"seconds", seconds}})); }

    // The message of the one native alert that the credit raised; answers it.
    std::string takeAlert()
    {
        if (!game->waitFor(object({{"dialog", true}}), kScreenTimeout))
            return "(no alert)";
        const Json::Value dialogs = game->send("dialogs")["dialogs"];
        game->send("answerDialog", object({{"button", "confirm"}}));
        return dialogs[dialogs.size() - 1]["message"].asString();
    }
    // Answers the sandbox's purchase sheet or ad card once the game opened it.
    void answerStore(const char* kind)
    {
        ASSERT_TRUE(game->waitFor(object({{"storeSheet", true}}), kScreenTimeout)) << kind;
        const Json::Value answer = game->send("answerStore", object({{"button", "confirm"}}));
        ASSERT_TRUE(answer["ok"].asBool()) << answer.toStyledString();
        EXPECT_EQ(answer["kind"].asString(), kind);
    }

    // The coin label of the single-player scenes' top bar, or of the
    // multiplayer scenes' (`multiplayer`), which sits a little higher.
    std::string coinLabel(bool multiplayer = false)
    {
        const double x = multiplayer ? 330 : 280;
        const double y = multiplayer ? 1242 : 1232;
        for (const Json::Value& label : find(object({{"type", "Label"}})))
            if (label["x"].asDouble() == x && label["y"].asDouble() == y)
                return label["text"].asString();
        return "(no coin label)";
    }

    std::unique_ptr<DevStack> stack;
    std::unique_ptr<DriverClient> game;
    std::string memberId;
};

TEST_F(CoinsDriverTest, AMemberOutOfCoinsEarnsBuysAndInstallsItsWayBack)
{
    // A member down to 20 coins: one hint, and then the answer is too dear.
    const std::string member = "MemberID=" + encoded(memberId);
    post("Bright/Leaf/MemberInfo.jsp", member);
    while (serverCoins() >= 25)
        post("Bright/Leaf/UpdateShowAnswer.jsp", member + "&Type=0");
    ASSERT_EQ(serverCoins(), 20);
    startGame();
    tapImage("images/main/main_start_btn_n.png");
    ASSERT_TRUE(game->waitFor(object({{"scene", 2001}}), kScreenTimeout));
    tap(object({{"type", "Button"}, {"tag", 0}}));
    ASSERT_TRUE(game->waitFor(object({{"scene", 3001}}), kScreenTimeout));
    EXPECT_EQ(coinLabel(), "20");

    tapImage("images/game/game_hint_btn_n.png");
    ASSERT_TRUE(waitForNode(object({{"class", "KDPopup"}})));
    tapImage("images/popup_btn_right_n.png");
    ASSERT_TRUE(waitForNode(object({{"image", "images/game/game_answer_dialog_btn_n.png"}})));
    EXPECT_EQ(coinLabel(), "10");
    tapImage("images/game/game_answer_dialog_btn_n.png");
    tapImage("images/game/game_answer_btn_n.png");
    ASSERT_TRUE(waitForNode(object({{"class", "KDPopup"}})));
    tapImage("images/popup_btn_right_n.png");
    ASSERT_TRUE(waitForNode(object({{"textContains", "코인이 부족합니다"}})));

    // Free coins: a watched video is credited by the server and the label follows.
    tapImage("images/game/game_free_btn_n.png");
    ASSERT_TRUE(waitForNode(object({{"class", "OfferLayer"}})));
    EXPECT_EQ(game->send("state")["screen"].asInt(), 3003);
    tapImage("images/offer/offer_vedio_btn_n.png");
    answerStore("video");
    EXPECT_EQ(takeAlert(), "무료 코인\n30코인 획득.");
    EXPECT_EQ(serverCoins(), 40);
    EXPECT_EQ(coinLabel(), "40");
    step(1.0); // the buttons rest for a second after the tap
    game->send("key", object({{"key", "back"}}));
    EXPECT_EQ(game->send("state")["screen"].asInt(), 3001);

    // The shop: pack 2 is paid in the sandbox's store and credited by the server.
    tapImage("images/game/game_inapp_btn_n.png");
    ASSERT_TRUE(waitForNode(object({{"class", "InAppLayer"}})));
    tapImage("images/shop/shop_2_btn_n.png");
    answerStore("purchase");
    EXPECT_EQ(takeAlert(), "결제완료\n330코인 획득.");
    EXPECT_EQ(serverCoins(), 370);
    EXPECT_EQ(coinLabel(), "370");
    EXPECT_EQ(game->send("state")["member"]["Coin"].asInt(), 370);
    // The same purchase reported again finds no second paid order.
    Json::Value again = object({{"name", "NativeJniInAppCoinUpdate"}});
    again["args"].append("coin_pack_2");
    ASSERT_TRUE(game->send("native", again)["ok"].asBool());
    ASSERT_TRUE(game->waitFor(object({{"idle", true}}), kScreenTimeout));
    EXPECT_TRUE(game->send("dialogs")["dialogs"].empty());
    EXPECT_EQ(serverCoins(), 370);
    step(1.0);
    game->send("key", object({{"key", "back"}}));
    game->send("key", object({{"key", "back"}})); // to the stage map
    ASSERT_TRUE(game->waitFor(object({{"scene", 2001}}), kScreenTimeout));

    // The house offerwall: the first app is checked, installed through its
    // store page, then credited once.
    tapImage("images/game/game_free_btn_n.png");
    tapImage("images/offer/offer_kdoffer_btn_n.png");
    const Json::Value getButton =
        object({{"type", "Button"}, {"tag", 0}, {"image", "images/kdoffer/kdoffer_get_btn_n.png"}});
    ASSERT_TRUE(waitForNode(getButton)) << "no offer listed";
    EXPECT_EQ(game->send("state")["screen"].asInt(), 2004);
    const std::string firstTitle = find(object({{"textContains", "(설치형)"}}))[0]["text"].asString();
    tap(getButton);
    const Json::Value checkButton =
        object({{"type", "Button"}, {"tag", 0}, {"image", "images/kdoffer/kdoffer_check_btn_n.png"}});
    ASSERT_TRUE(waitForNode(checkButton));
    EXPECT_TRUE(game->send("host")["installed"].size() == 1) << "the store page installs the app";
    tap(checkButton);
    EXPECT_EQ(takeAlert(), "무료코인\n300코인 획득.");
    EXPECT_EQ(serverCoins(), 670);
    EXPECT_TRUE(find(object({{"text", firstTitle}})).empty()) << "the credited offer left the list";

    // A second install report credits nothing more: the row tapped last is gone.
    game->send("native", object({{"name", "NativeJniInstallCheckCoinUpdate"}}));
    ASSERT_TRUE(game->waitFor(object({{"idle", true}}), kScreenTimeout));
    EXPECT_EQ(serverCoins(), 670);
    EXPECT_FALSE(game->send("dialogs")["dialogs"].size() > 0);

    tapImage("images/kdoffer/kdoffer_close_btn_n.png");
    EXPECT_EQ(game->send("state")["screen"].asInt(), 2002);
    EXPECT_EQ(coinLabel(), "670");
}

// The same credits from the waiting room and from the race: their coin
// buttons open the same layers, and their coin labels follow the server.
TEST_F(CoinsDriverTest, TheWaitingRoomAndTheRaceEarnAndBuyToo)
{
    startGame();
    tapImage("images/main/main_start_btn2_n.png");
    ASSERT_TRUE(game->waitFor(object({{"screen", 1002}}), kScreenTimeout));
    tap(object({{"type", "EditBox"}}));
    ASSERT_TRUE(game->send("type", object({{"text", "코인방"}}))["ok"].asBool());
    ASSERT_TRUE(game->send("editEnd", object({{"action", "done"}}))["ok"].asBool());
    tapImage("images/main/main_login_btn_n.png");
    ASSERT_TRUE(game->waitFor(object({{"scene", 6001}}), kScreenTimeout));
    ASSERT_TRUE(waitForNode(object({{"textContains", "대기인원 : 1"}}))) << "never entered the room";
    ASSERT_EQ(serverCoins(), 100);
    EXPECT_EQ(coinLabel(true), "100");

    tapImage("images/multi/multi_free_btn_n.png");
    ASSERT_TRUE(waitForNode(object({{"class", "OfferLayer"}})));
    EXPECT_EQ(game->send("state")["screen"].asInt(), 6002);
    tapImage("images/offer/offer_vedio_btn_n.png");
    answerStore("video");
    EXPECT_EQ(takeAlert(), "무료 코인\n30코인 획득.");
    EXPECT_EQ(serverCoins(), 130);
    EXPECT_EQ(coinLabel(true), "130");
    step(1.0);
    game->send("key", object({{"key", "back"}}));
    EXPECT_EQ(game->send("state")["screen"].asInt(), 6001);

    tapImage("images/multi/multi_inapp_btn_n.png");
    ASSERT_TRUE(waitForNode(object({{"class", "InAppLayer"}})));
    EXPECT_EQ(game->send("state")["screen"].asInt(), 6003);
    tapImage("images/shop/shop_2_btn_n.png");
    answerStore("purchase");
    EXPECT_EQ(takeAlert(), "결제완료\n330코인 획득.");
    EXPECT_EQ(serverCoins(), 460);
    EXPECT_EQ(coinLabel(true), "460");
    step(1.0);
    game->send("key", object({{"key", "back"}}));
    EXPECT_EQ(game->send("state")["screen"].asInt(), 6001);

    // Matched with bots, into the race; a video watched there is credited too.
    tapImage("images/multi/multi_wait_start_n.png");
    ASSERT_TRUE(game->waitFor(object({{"scene", 7001}}), 30)) << "no race";
    tapImage("images/multi/multi_free_btn_n.png");
    ASSERT_TRUE(waitForNode(object({{"class", "OfferLayer"}})));
    EXPECT_EQ(game->send("state")["screen"].asInt(), 7002);
    tapImage("images/offer/offer_vedio_btn_n.png");
    answerStore("video");
    EXPECT_EQ(takeAlert(), "무료 코인\n30코인 획득.");
    EXPECT_EQ(serverCoins(), 490);
    EXPECT_EQ(coinLabel(true), "490");
}

} // namespace

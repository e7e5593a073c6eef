// The start popups and the nickname box through the real program under the
// driver against the real dev stack: the server's notice, notice image and
// recommended app rotating over successive starts of one data directory,
// and a nickname refused, registered, taken by a second player and changed
// for coins, with the server's records as the reference.
#include "app/KDBase64.h"
#include "platform/DriverClient.h"
#include "support/DevStack.h"
#include "support/RawFormPoster.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr const char* kPackageName = "org.brightleaf.quiz";
constexpr int kStartingCoins = 100; // the dev stack's default
// Real seconds, generous for a loaded machine; each wait ends as soon as it holds.
constexpr double kStartUpTimeout = 60;
constexpr double kScreenTimeout = 20;

Json::Value screenIs(int code)
{
    return object({{"screen", code}});
}

Json::Value textShown(const std::string& text)
{
    return object({{"node", object({{"text", text}})}});
}

class StartAndNicknameDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::system("command -v node >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "node is not installed: no dev stack to play against";
        static std::atomic<int> counter{0};
        prefix = "e2e-start-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    }

    void startStack(const std::string& settingsJson = {})
    {
        stack = std::make_unique<DevStack>(settingsJson);
        ASSERT_TRUE(stack->started()) << stack->log();
    }

    std::unique_ptr<DriverClient> startGame(const std::string& memberId, const std::string& dataDir = {})
    {
        std::vector<std::string> args = {"--server",     stack->baseUrl(),   "--realtime-a", stack->realtimeA(),
                                         "--realtime-b", stack->realtimeB(), "--member-id",  memberId,
                                         "--package",    kPackageName};
        if (!dataDir.empty()) {
            args.push_back("--data-dir");
            args.push_back(dataDir);
        }
        return std::make_unique<DriverClient>(args);
    }

    Json::Value serverMember(const std::string& memberId)
    {
        RawFormPoster poster;
        const auto reply = poster.post(stack->baseUrl() + "Bright/Leaf/MemberInfo.jsp",
                                       "MemberID=" + KDBase64::getInstance()->Base64Encode(memberId));
        Json::Value parsed;
        EXPECT_TRUE(reply.transportSucceeded && Json::Reader().parse(reply.body, parsed)) << reply.body;
        return parsed;
    }

    static Json::Value find(DriverClient& game, const Json::Value& selector)
    {
        return game.send("find", object({{"selector", selector}}))["nodes"];
    }

    static void tap(DriverClient& game, const Json::Value& selector)
    {
        const Json::Value answer = game.send("tap", object({{"selector", selector}}));
        ASSERT_TRUE(answer["ok"].asBool()) << selector.toStyledString() << answer.toStyledString();
    }

    // Opens the nickname box from the main menu and types a name into it.
    static void typeNickname(DriverClient& game, const std::string& name)
    {
        tap(game, object({{"type", "EditBox"}}));
        ASSERT_TRUE(game.send("type", object({{"text", name}}))["ok"].asBool());
        ASSERT_TRUE(game.send("editEnd", object({{"action", "done"}}))["ok"].asBool());
    }

    static void openNicknameBox(DriverClient& game)
    {
        tap(game, object({{"image", "images/main/main_start_btn2_n.png"}}));
        ASSERT_TRUE(game.waitFor(screenIs(1002), kScreenTimeout)) << "no nickname box";
    }

    std::unique_ptr<DevStack> stack;
    std::string prefix;
};

} // namespace

TEST_F(StartAndNicknameDriverTest, TheStartPopupsRotateOverSuccessiveStartsOfOneDataDirectory)
{
    startStack();
    const auto dataDir = std::filesystem::temp_directory_path() / (prefix + "-data");
    std::vector<std::string> pictures;
    std::vector<std::string> titles;
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("start " + std::to_string(run + 1));
        auto game = startGame(prefix + "-member", dataDir.string());
        DriverClient& driver = *game;
        ASSERT_TRUE(driver.waitFor(object({{"scene", 1001}, {"screen", 5001}}), kStartUpTimeout)) << "no notice image";

        // The notice comes as a native dialog over the picture.
        const Json::Value dialogs = driver.send("dialogs")["dialogs"];
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0]["title"], "공지사항");
        EXPECT_EQ(dialogs[0]["tag"], -1);
        ASSERT_TRUE(driver.send("answerDialog", object({{"button", "confirm"}}))["ok"].asBool());

        // The picture the server drew, downloaded into the data dir and shown.
        ASSERT_TRUE(driver.waitFor(object({{"screen", 5001}, {"idle", true}}), kScreenTimeout));
        const Json::Value picture = find(driver, object({{"class", "KDButtonImageDown"}}));
        ASSERT_EQ(picture.size(), 1u);
        pictures.push_back(picture[0]["image"].asString());
        EXPECT_TRUE(std::filesystem::is_regular_file(dataDir / pictures.back()));
        // The banner is asked for once the picture is closed, not before.
        driver.send("hostLog", object({{"clear", true}}));

        tap(driver, object({{"image", "images/notice_image_dialog_close_btn_n.png"}}));
        ASSERT_TRUE(driver.waitFor(object({{"screen", 5002}, {"hostCall", "JniShowAdBanner"}}), kScreenTimeout));
        const Json::Value title = find(driver, object({{"type", "Label"}, {"textContains", "추천앱:"}}));
        ASSERT_EQ(title.size(), 1u);
        titles.push_back(title[0]["text"].asString());

        tap(driver, object({{"type", "Label"}, {"text", "닫기"}}));
        ASSERT_TRUE(driver.waitFor(screenIs(1001), kScreenTimeout));
        EXPECT_TRUE(find(driver, object({{"class", "Start"}})).empty());
        driver.send("quit");
        EXPECT_EQ(driver.waitForExit(10), 0);
    }
    // The server's lists in their order (promotions.json): three notice
    // pictures, then the recommended apps without the one just advertised.
    EXPECT_EQ(pictures,
              (std::vector<std::string>{"notice-org.brightleaf.wordchain.png", "notice-org.brightleaf.proverb.png",
                                        "notice-org.brightleaf.spelling.png", "notice-org.brightleaf.wordchain.png"}));
    EXPECT_EQ(titles,
              (std::vector<std::string>{"추천앱:한자 마스터", "추천앱:수도 맞히기", "추천앱:끝말잇기 대장",
                                        "추천앱:한자 마스터"}));
    std::filesystem::remove_all(dataDir);
}

TEST_F(StartAndNicknameDriverTest, ANicknameIsRefusedRegisteredTakenAndChangedForTenCoins)
{
    // Without start popups the menu is ready at once.
    startStack(R"({"start": {"IsShow": 0, "IsMTShow": 0, "NoticeText": ""}})");
    const std::string first = prefix + "-first";
    auto game = startGame(first);
    DriverClient& driver = *game;
    ASSERT_TRUE(driver.waitFor(object({{"scene", 1001}, {"screen", 1001}}), kStartUpTimeout));

    openNicknameBox(driver);
    EXPECT_EQ(find(driver, object({{"type", "MenuItem"}, {"image", "images/main/main_login_btn_n.png"}})).size(), 1u)
        << "one start button";
    typeNickname(driver, "나는야운영자");
    tap(driver, object({{"image", "images/main/main_login_btn_n.png"}}));
    EXPECT_TRUE(driver.waitFor(textShown("금칙어가 포함되어 있습니다."), kScreenTimeout));
    EXPECT_EQ(driver.send("state")["screen"], 1002);
    EXPECT_EQ(serverMember(first)["NickName"], "");

    typeNickname(driver, "별빛소녀");
    tap(driver, object({{"image", "images/main/main_login_btn_n.png"}}));
    ASSERT_TRUE(driver.waitFor(object({{"scene", 6001}}), kScreenTimeout)) << "the waiting room did not open";
    EXPECT_EQ(serverMember(first)["NickName"], "별빛소녀");
    EXPECT_EQ(driver.send("state")["member"]["NickName"], "별빛소녀");
    // Back to the main menu, as the waiting room's back key leads; it asks
    // once for a review after the first visit to the room.
    ASSERT_TRUE(driver.send("key", object({{"key", "back"}}))["ok"].asBool());
    ASSERT_TRUE(driver.waitFor(object({{"scene", 1001}, {"node", object({{"text", "리뷰쓰기"}})}}), kScreenTimeout));
    tap(driver, object({{"type", "Label"}, {"text", "닫기"}}));
    ASSERT_TRUE(driver.waitFor(object({{"scene", 1001}, {"screen", 1001}}), kScreenTimeout));

    // A second player asks for the same name.
    {
        auto other = startGame(prefix + "-second");
        DriverClient& second = *other;
        ASSERT_TRUE(second.waitFor(object({{"scene", 1001}, {"screen", 1001}}), kStartUpTimeout));
        openNicknameBox(second);
        typeNickname(second, "별빛소녀");
        tap(second, object({{"image", "images/main/main_login_btn_n.png"}}));
        EXPECT_TRUE(second.waitFor(textShown("이미 사용중인 닉네임입니다."), kScreenTimeout));
        EXPECT_EQ(second.send("state")["screen"], 1002) << "the box stays open";
        EXPECT_EQ(serverMember(prefix + "-second")["NickName"], "");
        second.send("quit");
        EXPECT_EQ(second.waitForExit(10), 0);
    }

    // The first player changes the name for 10 coins.
    openNicknameBox(driver);
    ASSERT_EQ(find(driver, object({{"type", "MenuItem"}, {"image", "images/main/main_login_change_btn_n.png"}})).size(),
              1u);
    typeNickname(driver, "달빛소녀");
    tap(driver, object({{"image", "images/main/main_login_change_btn_n.png"}}));
    EXPECT_TRUE(driver.waitFor(textShown("'달빛소녀' 닉네임 변경 완료."), kScreenTimeout));
    ASSERT_TRUE(driver.waitFor(object({{"scene", 6001}}), kScreenTimeout))
        << "the waiting room did not open after the change";
    const Json::Value member = serverMember(first);
    EXPECT_EQ(member["NickName"], "달빛소녀");
    EXPECT_EQ(member["Coin"].asInt(), kStartingCoins - 10);
    const Json::Value state = driver.send("state")["member"];
    EXPECT_EQ(state["NickName"], "달빛소녀");
    EXPECT_EQ(state["Coin"].asInt(), kStartingCoins - 10);

    driver.send("quit");
    EXPECT_EQ(driver.waitForExit(10), 0);
}

// The single-player road of a new member, through the real program under the
// driver against the real dev stack: start-up, the main menu with its app
// strip, stage 1 with a wrong answer and a bought hint, the result that stores
// the progress, and stage 2. The server's own records are the reference for
// what the screens and `state` show.
#include "app/KDBase64.h"
#include "platform/DriverClient.h"
#include "support/DevStack.h"
#include "support/RawFormPoster.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Runs the program against a dev stack in two ways. Three tests keep a DriverClient open and send
// it taps, text and keys, waiting for a scene, screen or node before the steps that rely on it.
// The other three run the demo to its end with runProgram and judge the exit status, the pictures
// and the error text. The fixture's memberId links both sides: the program plays as that member,
// or must leave it alone, while the test asks the stack for the member's record with requests of
// its own.
constexpr const char* kPackageName = "org.brightleaf.quiz";
constexpr int kStartingCoins = 100; // the dev stack's default
// The coin checks count with this: 100 - 10 leaves 90 after one hint. The popup text checked in
// the first test spells out the same 10, so the two change together.
constexpr int kHintPrice = 10;
// Real seconds: generous, as a loaded two-core machine runs the stack and
// the program side by side. The waits end as soon as their condition holds.
constexpr double kStartUpTimeout = 60;
constexpr double kScreenTimeout = 20;

bool nodeIsInstalled()
{
    // command -v is a shell command, which works here because std::system goes through a shell.
    // Its status alone is the answer, 0 when node is found, so the output is thrown away.
    return std::system("command -v node >/dev/null 2>&1") == 0;
}

Json::Value sceneIs(int tag)
{
    return object({{"scene", tag}});
}

// Wraps a selector of the kind find and tap take into a waitFor condition, so a test can wait for
// a node with the same words it later uses to tap or inspect it.
Json::Value nodeIs(const Json::Value& selector)
{
    return object({{"node", selector}});
}

std::string encoded(const std::string& value)
{
    return KDBase64::getInstance()->Base64Encode(value);
}

std::string fileNameOf(const std::string& url)
{
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so a bare name comes back whole:
    // "icons/a.png" and "a.png" both give "a.png". That lets a server URL be compared with a local
    // path.
    return url.substr(url.rfind('/') + 1);
}

// gtest builds a new fixture object for each test, so the tests share neither a stack nor a
// member, and one of them may stop its server without disturbing the rest.
class SinglePlayerDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a failed ASSERT in SetUp keeps the test body from running, so the bodies use
        // stack without checking it for null.
        if (!nodeIsInstalled())
            GTEST_SKIP() << "node is not installed: no dev stack to play against";
        stack = std::make_unique<DevStack>();
        ASSERT_TRUE(stack->started()) << stack->log();
        // Static, so the count goes on from one fixture object to the next within the process,
        // while the pid keeps parallel processes apart: process 4321 gets "e2e-single-4321-0",
        // then "e2e-single-4321-1". The demo tests also build their temporary directory names from
        // this id.
        static std::atomic<int> counter{0};
        memberId = "e2e-single-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    }

    // The addresses are fixed in the arguments when the program starts. The start-up test relies
    // on that: it starts the game while the stack is stopped and expects the retry to reach the
    // same address later.
    std::unique_ptr<DriverClient> startGame()
    {
        return std::make_unique<DriverClient>(
            std::vector<std::string>{"--server", stack->baseUrl(), "--realtime-a", stack->realtimeA(), "--realtime-b",
                                     stack->realtimeB(), "--member-id", memberId, "--package", kPackageName});
    }

    Json::Value post(const std::string& path, const std::string& body)
    {
        RawFormPoster poster;
        const auto reply = poster.post(stack->baseUrl() + path, body);
        Json::Value parsed;
        // EXPECT and not ASSERT, since a fatal gtest check cannot stand in a function that returns
        // a value. A failed request marks the test as failed and the caller goes on with whatever
        // was parsed. The body is parsed only if the transport succeeded.
        EXPECT_TRUE(reply.transportSucceeded && Json::Reader().parse(reply.body, parsed)) << path << ": " << reply.body;
        return parsed;
    }

    // What the game server itself holds for the member.
    Json::Value serverMember() { return post("Bright/Leaf/MemberInfo.jsp", "MemberID=" + encoded(memberId)); }

    Json::Value serverStage(int stage)
    {
        const Json::Value list = post("Multi/Bright/Leaf/QList.jsp", "")["ListArray"];
        // Searches by the stage number and not by position, so the order of the server's list does
        // not matter.
        for (const Json::Value& item : list)
            if (item["Stage"].asInt() == stage)
                return item;
        ADD_FAILURE() << "the server has no stage " << stage;
        // A null value has size 0 in its AnswerList, so the first test's check for five answers
        // stops there instead of indexing into nothing.
        return Json::Value();
    }

    static Json::Value find(DriverClient& game, const Json::Value& selector)
    {
        return game.send("find", object({{"selector", selector}}))["nodes"];
    }

    static void tap(DriverClient& game, const Json::Value& selector)
    {
        const Json::Value answer = game.send("tap", object({{"selector", selector}}));
        // A failed ASSERT leaves this helper only: the test is marked as failed, but its body
        // continues with the next statement. The message prints the selector along with the
        // program's reply.
        ASSERT_TRUE(answer["ok"].asBool()) << selector.toStyledString() << answer.toStyledString();
    }

    // The first main menu of a run opens the dev stack's start popups (a
    // notice, the notice image, a recommended app): close them as a player would.
    static void closeStartPopups(DriverClient& game)
    {
        // The popups change the screen code while the scene stays 1001, so having reached scene
        // 1001 does not yet mean that the menu is free to tap.
        ASSERT_TRUE(game.waitFor(object({{"screen", 5001}}), kScreenTimeout)) << "no notice image";
        // The notice is a native dialog over the picture and is answered first. The loop ends as
        // soon as no dialog is left; the limit of 4 keeps a dialog that keeps coming back from
        // holding the test forever.
        for (int i = 0; i < 4 && !game.send("dialogs")["dialogs"].empty(); ++i)
            game.send("answerDialog", object({{"button", "confirm"}}));
        tap(game, object({{"image", "images/notice_image_dialog_close_btn_n.png"}}));
        ASSERT_TRUE(game.waitFor(object({{"screen", 5002}}), kScreenTimeout)) << "no recommended app";
        tap(game, object({{"type", "Label"}, {"text", "닫기"}}));
        ASSERT_TRUE(game.waitFor(object({{"screen", 1001}}), kScreenTimeout));
    }

    // Taps the answer box, types as the keyboard would and closes it.
    static void typeAnswer(DriverClient& game, const std::string& text)
    {
        tap(game, object({{"type", "EditBox"}}));
        ASSERT_TRUE(game.send("type", object({{"text", text}}))["ok"].asBool());
        // Closing with "done" also submits the answer: the callers look for the right or wrong
        // feedback straight afterwards without tapping the check button.
        ASSERT_TRUE(game.send("editEnd", object({{"action", "done"}}))["ok"].asBool());
    }

    static bool isEnabled(DriverClient& game, const char* image)
    {
        const Json::Value nodes = find(game, object({{"type", "MenuItem"}, {"image", image}}));
        // False covers a disabled button, a missing one and several with the same image, so a true
        // result also proves that exactly one such button exists.
        return nodes.size() == 1 && nodes[0]["enabled"].asBool();
    }

    // The coin label of the stage map and the question scene: right-aligned
    // at (W/2 - 80, H - 48).
    static std::string coinLabel(DriverClient& game)
    {
        // The text changes with the balance, so the label is found by its place. 280 = 720 / 2 -
        // 80 and 1232 = 1280 - 48, which ties this to a 720 by 1280 layout; moving the label means
        // changing both numbers.
        for (const Json::Value& label : find(game, object({{"type", "Label"}})))
            if (label["x"].asDouble() == 280 && label["y"].asDouble() == 1232)
                return label["text"].asString();
        // Not a number, so a comparison with a balance fails and the message says why.
        return "(no coin label)";
    }

    // Destroyed with the fixture, after the test body's local DriverClient, so the server outlives
    // the program that talks to it.
    std::unique_ptr<DevStack> stack;
    std::string memberId;
};

TEST_F(SinglePlayerDriverTest, NewMemberClearsStageOneWithAHintAndMovesOnToStageTwo)
{
    auto game = startGame();
    DriverClient& driver = *game;
    ASSERT_TRUE(driver.waitFor(sceneIs(1001), kStartUpTimeout)) << "no main menu";
    closeStartPopups(driver);

    // The app strip: every app of the server's list gets its icon downloaded
    // into the data dir and shown in place of the spinner.
    ASSERT_TRUE(driver.waitFor(object({{"idle", true}}), kScreenTimeout)) << "the icon downloads never ended";
    // Asked with the package name the program was started with, so both sides get the list for the
    // same app.
    const Json::Value apps = post("Apps/Apps.jsp", "PackageName=" + encoded(kPackageName))["List"];
    // With an empty list the loop below would check nothing and still pass.
    ASSERT_GT(apps.size(), 0u);
    for (Json::ArrayIndex i = 0; i < apps.size(); ++i) {
        const std::string picture = fileNameOf(apps[i]["AppIconUrl"].asString());
        SCOPED_TRACE(picture);
        // The tag is 1000 plus the place in the server's list, so the third app has tag 1002.
        // "shown": false lifts the limit to nodes on screen and does not ask for hidden ones: the
        // first icon is matched by it and is then expected to be shown.
        const Json::Value icons = find(
            driver, object({{"class", "KDSpriteImageDown"}, {"tag", static_cast<int>(1000 + i)}, {"shown", false}}));
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(fileNameOf(icons[0]["image"].asString()), picture) << "the downloaded picture is shown";
        // The name is appended without a separator, so dataDir() has to end in a slash.
        EXPECT_TRUE(std::filesystem::is_regular_file(driver.dataDir() + picture));
        if (i == 0) {
            EXPECT_TRUE(icons[0]["shown"].asBool()) << "the first icon is on screen";
        }
    }
    Json::Value state = driver.send("state");
    EXPECT_EQ(state["screen"].asInt(), 1001);
    EXPECT_EQ(state["member"]["Coin"].asInt(), kStartingCoins);
    EXPECT_EQ(state["member"]["CurStage"].asInt(), 1);

    tap(driver, object({{"image", "images/main/main_start_btn_n.png"}}));
    ASSERT_TRUE(driver.waitFor(sceneIs(2001), kScreenTimeout));
    EXPECT_EQ(coinLabel(driver), std::to_string(kStartingCoins));
    // Stage buttons are tagged from 0, so stage 1 is tag 0 and stage 2, checked at the end, is tag
    // 1.
    tap(driver, object({{"type", "Button"}, {"tag", 0}}));
    ASSERT_TRUE(driver.waitFor(sceneIs(3001), kScreenTimeout));

    const Json::Value stage = serverStage(1);
    ASSERT_EQ(stage["AnswerList"].size(), 5u);
    for (Json::ArrayIndex q = 0; q < 5; ++q) {
        SCOPED_TRACE("question " + std::to_string(q + 1));
        // The number in the heading keeps the loop in step with the program: the next answer is
        // typed only after the screen has moved on from the previous question.
        ASSERT_TRUE(driver.waitFor(nodeIs(object({{"text", "1-" + std::to_string(q + 1)}})), kScreenTimeout));
        EXPECT_EQ(find(driver, object({{"text", stage["Subject"].asString()}})).size(), 1u);
        EXPECT_EQ(find(driver, object({{"text", stage["ExampleList"][q].asString()}})).size(), 1u) << "the clue";
        // Taken from the server, so the test does not depend on a fixed set of questions. For the
        // second question the answer is split at byte 3, the length of one Hangul syllable in
        // UTF-8, so the space falls between two syllables and not inside one.
        const std::string answer = stage["AnswerList"][q].asString();

        if (q == 0) {
            // Adding a suffix to the right answer makes it wrong whatever the server's answer is.
            typeAnswer(driver, answer + "아님");
            EXPECT_FALSE(isEnabled(driver, "images/game/game_check_btn_n.png")) << "wrong-answer feedback";
            EXPECT_EQ(find(driver, object({{"text", "1-1"}})).size(), 1u) << "still the first question";

            // The hint can be bought while the feedback runs.
            tap(driver, object({{"image", "images/game/game_hint_btn_n.png"}}));
            ASSERT_TRUE(driver.waitFor(nodeIs(object({{"class", "KDPopup"}})), kScreenTimeout));
            EXPECT_EQ(find(driver, object({{"text", "코인 10개를 사용하여 힌트를 보시겠습니까?"}})).size(), 1u);
            tap(driver, object({{"image", "images/popup_btn_right_n.png"}}));
            ASSERT_TRUE(driver.waitFor(nodeIs(object({{"text", stage["HintList"][q].asString()}})), kScreenTimeout));
            EXPECT_EQ(coinLabel(driver), std::to_string(kStartingCoins - kHintPrice));
            // An open dialog has a screen code of its own, 3005 for the hint, and closing it
            // brings back the question's 3001.
            EXPECT_EQ(driver.send("state")["screen"].asInt(), 3005);
            tap(driver, object({{"image", "images/game/game_answer_dialog_btn_n.png"}}));
            EXPECT_EQ(driver.send("state")["screen"].asInt(), 3001);
            // Virtual time: the check button comes back 1.6 s after the wrong answer.
            driver.send("step", object({{"seconds", 1.7}}));
            ASSERT_TRUE(isEnabled(driver, "images/game/game_check_btn_n.png"));
        }
        // Spaces between the syllables go when the keyboard closes.
        typeAnswer(driver, q == 1 ? answer.substr(0, 3) + " " + answer.substr(3) : answer);
        // Exactly one menu must be found, or index 0 might not be the question's.
        const Json::Value menus = find(driver, object({{"type", "Menu"}}));
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_FALSE(menus[0]["enabled"].asBool()) << "the right answer locks the screen";
    }

    // Scene 4001 comes up while the update is still on its way. Waiting for idle as well keeps the
    // server's record from being read before the new stage is stored.
    ASSERT_TRUE(driver.waitFor(object({{"scene", 4001}, {"idle", true}}), kScreenTimeout));
    ASSERT_TRUE(isEnabled(driver, "images/result/result_btn_n.png")) << "the progress is stored";
    const Json::Value member = serverMember();
    EXPECT_EQ(member["CurStage"].asInt(), 2);
    EXPECT_EQ(member["Coin"].asInt(), kStartingCoins - kHintPrice);
    state = driver.send("state");
    EXPECT_EQ(state["member"]["CurStage"].asInt(), member["CurStage"].asInt());
    EXPECT_EQ(state["member"]["Coin"].asInt(), member["Coin"].asInt());

    // The result button leads straight into the next stage, without a stop at the map.
    tap(driver, object({{"image", "images/result/result_btn_n.png"}}));
    ASSERT_TRUE(driver.waitFor(object({{"scene", 3001}, {"node", object({{"text", "2-1"}})}}), kScreenTimeout));
    EXPECT_EQ(find(driver, object({{"text", serverStage(2)["ExampleList"][0].asString()}})).size(), 1u);

    // Back on the map: stage 1 cleared, stage 2 current, stage 3 locked.
    driver.send("key", object({{"key", "back"}}));
    ASSERT_TRUE(driver.waitFor(sceneIs(2001), kScreenTimeout));
    const Json::Value cleared = find(driver, object({{"type", "Button"}, {"tag", 0}}));
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0]["image"], "images/stage/stage_clear_btn1_n.png");
    const Json::Value current = find(driver, object({{"type", "Button"}, {"tag", 1}}));
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0]["image"], "images/stage/stage_btn2_n.png");
    EXPECT_TRUE(current[0]["enabled"].asBool());
    EXPECT_EQ(find(driver, object({{"text", "Stage\n2"}})).size(), 1u);
    // With "shown": false even a button outside the view would be found, so a count of 0 means
    // that stage 3 has no button at all.
    EXPECT_EQ(find(driver, object({{"type", "Button"}, {"tag", 2}, {"shown", false}})).size(), 0u) << "stage 3 locked";
    EXPECT_EQ(coinLabel(driver), std::to_string(member["Coin"].asInt()));

    driver.send("quit");
    EXPECT_EQ(driver.waitForExit(10), 0);
}

TEST_F(SinglePlayerDriverTest, AServerDownAtStartUpEndsInTheRetryPopupAndRetryGoesOnOnceItIsBack)
{
    // The stack goes down before the program starts, so its first request already fails.
    stack->stop();
    auto game = startGame();
    DriverClient& driver = *game;
    ASSERT_TRUE(driver.waitFor(object({{"dialog", true}}), kStartUpTimeout));
    const Json::Value dialogs = driver.send("dialogs")["dialogs"];
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0]["tag"], 0);
    EXPECT_EQ(dialogs[0]["title"], "오류");
    EXPECT_EQ(dialogs[0]["confirm"], "재시도");
    EXPECT_EQ(dialogs[0]["cancel"], "종료");
    // Still the loading scene: the failure must not let the program through to the main menu.
    EXPECT_EQ(driver.send("state")["scene"], 1000);

    // The server has to be back before the popup is answered, or the retry would fail like the
    // first attempt.
    ASSERT_TRUE(stack->restart()) << stack->log();
    ASSERT_TRUE(driver.send("answerDialog", object({{"button", "confirm"}}))["ok"].asBool());
    ASSERT_TRUE(driver.waitFor(sceneIs(1001), kStartUpTimeout)) << "no main menu after the retry";
    closeStartPopups(driver);
    EXPECT_EQ(driver.send("dialogs")["dialogs"].size(), 0u);
    const Json::Value member = driver.send("state")["member"];
    EXPECT_EQ(member["Coin"].asInt(), serverMember()["Coin"].asInt());
    EXPECT_EQ(member["CurStage"].asInt(), 1);

    driver.send("quit");
    EXPECT_EQ(driver.waitForExit(10), 0);
}

TEST_F(SinglePlayerDriverTest, TheDemoShootsEveryScreenOfTheRoad)
{
    const auto dir = std::filesystem::temp_directory_path() / ("brightleaf-demo-" + memberId);
    std::string errors;
    // runProgram waits for the demo to end and gives its exit status; errors holds what it
    // reported, which the checks print when they fail.
    EXPECT_EQ(runProgram({"--headless", "--demo", (dir / "shots").string(), "--data-dir", (dir / "data").string(),
                          "--server", stack->baseUrl(), "--member-id", memberId},
                         &errors),
              0)
        << errors;
    for (const char* shot : {"01-loading.png", "02a-notice-image.png", "02b-recommended-app.png", "02-main-menu.png",
                             "03-stage-map.png", "04-question.png", "05-wrong-answer.png", "06-hint-question.png",
                             "07-hint-dialog.png", "08-answer-question.png", "09-answer-dialog.png",
                             "10-right-answer.png", "11-result.png", "12-next-stage.png", "13-stage-map-after.png"})
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / "shots" / shot)) << shot << "\n" << errors;
    // The pictures alone do not prove a stored result, so the server's record is read too.
    EXPECT_EQ(serverMember()["CurStage"].asInt(), 2) << "the demo cleared stage 1";
    std::filesystem::remove_all(dir);
}

// Without a data dir the demo plays in one of its own as a new member: the
// player's profile and account are left as they were.
TEST_F(SinglePlayerDriverTest, TheDemoNeverPlaysOnThePlayersProfile)
{
    const auto home = std::filesystem::temp_directory_path() / ("brightleaf-demo-home-" + memberId);
    const auto playerDir = home / "brightleaf";
    std::filesystem::create_directories(playerDir / ".host");
    // A demo that picked up this profile would play as memberId, and the comparison of the
    // server's records below would show it. The temporary stream closes at the end of the
    // statement, so the file is complete before the program starts.
    std::ofstream(playerDir / ".host" / "profile.json") << "{\"memberId\": \"" << memberId << "\"}\n";
    const Json::Value before = serverMember();
    // The member has to start on stage 1, so that a demo played on this account would show as
    // stage 2.
    ASSERT_EQ(before["CurStage"].asInt(), 1);

    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer from getenv. Afterwards oldXdg only tells
    // whether the variable was set, so that an unset one is removed again and not left empty.
    const std::string savedXdg = oldXdg ? oldXdg : "";
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    ::unsetenv("BRIGHTLEAF_DATA_DIR");
    std::string errors;
    const int status =
        runProgram({"--headless", "--demo", (home / "shots").string(), "--server", stack->baseUrl()}, &errors);
    // Put back before the checks, so later tests in this process see the old environment whatever
    // the outcome.
    if (oldXdg)
        ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");

    EXPECT_EQ(status, 0) << errors;
    // The last picture shows that the demo really played to the end; without it an untouched
    // profile would prove little.
    EXPECT_TRUE(std::filesystem::is_regular_file(home / "shots" / "13-stage-map-after.png")) << errors;
    const Json::Value after = serverMember();
    EXPECT_EQ(after["CurStage"], before["CurStage"]);
    EXPECT_EQ(after["Coin"], before["Coin"]);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(playerDir))
        files.push_back(entry.path().lexically_relative(playerDir).string());
    // A directory iterator gives no fixed order, so the names are sorted before the exact
    // comparison. The list holds the directory .host as well as the file in it.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{".host", ".host/profile.json"}))
        << "nothing written into the player's data dir";
    std::filesystem::remove_all(home);
}

// A screen the demo cannot reach (here: the hint, with too few coins) stops
// it with an error; no picture of something else stands in for it.
TEST_F(SinglePlayerDriverTest, TheDemoStopsWhereAScreenNeverComesUp)
{
    // A second stack beside the fixture's, where a new member has 5 coins and cannot pay the 10
    // for a hint.
    DevStack poor(R"({"startingCoins": 5})");
    ASSERT_TRUE(poor.started()) << poor.log();
    const auto dir = std::filesystem::temp_directory_path() / ("brightleaf-demo-poor-" + memberId);
    std::string errors;
    EXPECT_NE(runProgram({"--headless", "--demo", (dir / "shots").string(), "--data-dir", (dir / "data").string(),
                          "--server", poor.baseUrl(), "--member-id", memberId},
                         &errors),
              0)
        << errors;
    // The picture before the hint must exist, which shows that the demo got as far as the hint and
    // did not stop earlier for another reason.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "shots" / "06-hint-question.png")) << errors;
    EXPECT_FALSE(std::filesystem::exists(dir / "shots" / "07-hint-dialog.png"));
    EXPECT_NE(errors.find("never came up"), std::string::npos) << errors;
    std::filesystem::remove_all(dir);
}

// The back key pressed while a purchase or the stage update is on its way:
// whatever the presses, the screens end up showing what the server holds.
TEST_F(SinglePlayerDriverTest, BackPressesDuringRequestsKeepTheScreensInStepWithTheServer)
{
    auto game = startGame();
    DriverClient& driver = *game;
    ASSERT_TRUE(driver.waitFor(sceneIs(1001), kStartUpTimeout)) << "no main menu";
    closeStartPopups(driver);
    tap(driver, object({{"image", "images/main/main_start_btn_n.png"}}));
    ASSERT_TRUE(driver.waitFor(sceneIs(2001), kScreenTimeout));
    tap(driver, object({{"type", "Button"}, {"tag", 0}}));
    // Idle before the first purchase, so that the later waits for idle are about the purchase's
    // own request.
    ASSERT_TRUE(driver.waitFor(object({{"scene", 3001}, {"idle", true}}), kScreenTimeout));
    const Json::Value stage = serverStage(1);
    auto back = [&driver] { ASSERT_TRUE(driver.send("key", object({{"key", "back"}}))["ok"].asBool()); };

    // One row per purchase. The field shown is the key in the server's stage record whose first
    // entry must appear on screen, and presses tries both a single back press and several in a
    // row.
    const struct {
        const char* button;
        const char* shown; // what the bought dialog holds
        int code;
        int presses; // back presses while the purchase is on its way
    } purchases[] = {
        {"images/game/game_hint_btn_n.png", "HintList", 3005, 1},
        {"images/game/game_answer_btn_n.png", "AnswerList", 3002, 3},
    };
    for (const auto& p : purchases) {
        SCOPED_TRACE(p.button);
        tap(driver, object({{"image", p.button}}));
        ASSERT_TRUE(driver.waitFor(nodeIs(object({{"class", "KDPopup"}})), kScreenTimeout));
        // "예", then the presses before any frame can deliver the reply.
        tap(driver, object({{"image", "images/popup_btn_right_n.png"}}));
        for (int i = 0; i < p.presses; ++i)
            back();
        // A second purchase cannot start meanwhile.
        driver.send("tap", object({{"selector", object({{"image", "images/game/game_hint_btn_n.png"}})}}));
        // The tap before this may be refused, so its answer is not checked; what counts is the
        // balance once the requests have ended.
        ASSERT_TRUE(driver.waitFor(object({{"idle", true}}), kScreenTimeout));

        const Json::Value member = serverMember();
        const Json::Value state = driver.send("state");
        EXPECT_EQ(state["scene"].asInt(), 3001) << "still the question";
        EXPECT_EQ(state["screen"].asInt(), p.code) << "the code of the dialog on screen";
        EXPECT_EQ(state["member"]["Coin"], member["Coin"]);
        EXPECT_EQ(coinLabel(driver), std::to_string(member["Coin"].asInt()));
        EXPECT_EQ(find(driver, object({{"text", stage[p.shown][0].asString()}, {"type", "Label"}})).size(), 1u)
            << "what was paid for is shown";
        back();
        // Screen and scene are both read: the code returns to 3001 because the dialog closed, and
        // the unchanged scene shows that the press did not also leave the question.
        EXPECT_EQ(driver.send("state")["screen"].asInt(), 3001) << "the next press closes the dialog";
        EXPECT_EQ(driver.send("state")["scene"].asInt(), 3001);
    }
    // 100 - 10 - 15 = 75, where 15 is the price of the answer. A hint charged twice would leave
    // 65.
    EXPECT_EQ(serverMember()["Coin"].asInt(), kStartingCoins - kHintPrice - 15) << "each purchase charged once";

    for (Json::ArrayIndex q = 0; q < 5; ++q) {
        ASSERT_TRUE(driver.waitFor(nodeIs(object({{"text", "1-" + std::to_string(q + 1)}})), kScreenTimeout));
        typeAnswer(driver, stage["AnswerList"][q].asString());
    }
    // The result is up and its update posted; no frame has delivered the reply yet.
    ASSERT_TRUE(driver.waitFor(sceneIs(4001), kScreenTimeout));
    back();
    back();
    ASSERT_TRUE(driver.waitFor(object({{"idle", true}}), kScreenTimeout));
    EXPECT_EQ(driver.send("state")["scene"].asInt(), 4001) << "the presses waited for the update";
    EXPECT_EQ(serverMember()["CurStage"].asInt(), 2);
    EXPECT_EQ(driver.send("state")["member"]["CurStage"].asInt(), 2);

    // On the map, the current stage is the server's.
    back();
    ASSERT_TRUE(driver.waitFor(sceneIs(2001), kScreenTimeout));
    const Json::Value current = find(driver, object({{"type", "Button"}, {"tag", 1}}));
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0]["image"], "images/stage/stage_btn2_n.png");
    EXPECT_EQ(coinLabel(driver), std::to_string(serverMember()["Coin"].asInt()));
    driver.send("quit");
    EXPECT_EQ(driver.waitForExit(10), 0);
}

} // namespace

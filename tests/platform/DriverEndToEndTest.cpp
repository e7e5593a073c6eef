// The automation driver through the real program, headless on stdio (and
// once on TCP), the way every black-box test and bot uses it. Most cases run
// the widget gallery, which has a button, a dialog button and an edit box.

#include "DriverClient.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <regex>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Wraps one key and value as a request's "selector" member: selector("tag", 5) gives {"selector":
// {"tag": 5}}.
Json::Value selector(const char* key, Json::Value value)
{
    return object({{"selector", object({{key, std::move(value)}})}});
}

// GoogleTest builds a new fixture for each test, so each one starts its own gallery process with a
// new data directory. Tap counts, logs and stored settings do not carry over between tests.
class DriverEndToEndTest : public ::testing::Test {
protected:
    DriverClient gallery{{"--widget-gallery"}};

    // Asks the program again on each call, so the text is current. If nothing is found, the
    // missing members read as null and the result is an empty string.
    std::string status()
    {
        const Json::Value found = gallery.send("find", selector("name", "status"));
        return found["nodes"][0]["text"].asString();
    }
};

// Sends broken and refused requests down one connection, then checks that the same process still
// answers ordinary ones.
TEST_F(DriverEndToEndTest, BadRequestsAreAnsweredAndTheDriverKeepsRunning)
{
    struct Case {
        const char* line;
        Json::Value id;
    };
    // Any local process can reach the TCP driver: nesting and length must not end it.
    const std::string deepLine = "{\"id\": 11, \"x\": " + std::string(1001, '[') + std::string(1001, ']') + "}";
    const std::string longLine = "{\"id\": 12, \"cmd\": \"type\", \"text\": \"" + std::string(3 << 20, 'a') + "\"}";
    // The id is expected back with its own type, number or string. The last two lines contain ids
    // 11 and 12 but are expected to be answered with null, like input that is not a request
    // object.
    const Case cases[] = {
        {"this is not json", Json::Value()},
        {"[1, 2, 3]", Json::Value()},
        {"{\"id\": 5, \"cmd\": \"fly\"}", 5},
        {"{\"id\": \"s\", \"cmd\": \"step\"}", "s"},
        {"{\"id\": 6, \"cmd\": \"step\", \"seconds\": \"soon\"}", 6},
        {"{\"id\": 7}", 7},
        {"{\"id\": 8, \"cmd\": \"find\", \"selector\": {\"colour\": \"red\"}}", 8},
        {"{\"id\": 9, \"cmd\": \"waitFor\", \"until\": {\"weather\": 1}}", 9},
        {"{\"id\": 10, \"cmd\": \"tap\", \"selector\": {\"name\": \"nowhere\"}}", 10},
        {deepLine.c_str(), Json::Value()},
        {longLine.c_str(), Json::Value()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Json::Value answer = gallery.sendLine(c.line);
        EXPECT_FALSE(answer["ok"].asBool());
        // A member that is absent reads as null too, so the null cases also accept an answer
        // without an id.
        EXPECT_EQ(answer["id"], c.id);
        EXPECT_FALSE(answer["error"].asString().empty());
        // This looks at the decoded text, so even a newline properly escaped in the JSON answer
        // fails the check.
        EXPECT_EQ(answer["error"].asString().find('\n'), std::string::npos);
    }
    EXPECT_TRUE(gallery.send("state")["ok"].asBool());
    const Json::Value step = gallery.send("step", object({{"seconds", 0.5}}));
    EXPECT_NEAR(step["time"].asDouble(), 0.5, 1e-6);
}

TEST_F(DriverEndToEndTest, TreeAndFindReportTheScreen)
{
    const Json::Value root = gallery.send("tree")["root"];
    EXPECT_EQ(root["type"], "Scene");
    // The checks below index the first child, so the test stops here if there is none.
    ASSERT_GE(root["children"].size(), 1u);
    EXPECT_EQ(root["children"][0]["class"], "WidgetGallery");
    EXPECT_EQ(root["children"][0]["tag"], 1001);

    const Json::Value buttons = gallery.send("find", selector("name", "tapButton"))["nodes"];
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]["type"], "MenuItem");
    EXPECT_EQ(buttons[0]["enabled"], true);
    // Left, bottom, width and height in the order x, y, w, h; the tap test's expected point
    // follows from these numbers.
    const double box[] = {200, 850, 320, 100};
    for (Json::ArrayIndex i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(buttons[0]["box"][i].asDouble(), box[i]) << i;
    // A node returned by find stands alone, whereas the root returned by tree carries its
    // children.
    EXPECT_FALSE(buttons[0].isMember("children"));

    const Json::Value boxes = gallery.send("find", selector("type", "EditBox"))["nodes"];
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["placeholder"], "닉네임");
    EXPECT_EQ(boxes[0]["maxLength"], 8);
    // The selector matches part of a text: "rea" finds the label reading "ready".
    const Json::Value status = gallery.send("find", selector("textContains", "rea"))["nodes"][0];
    EXPECT_EQ(status["text"], "ready");
    // The node's tint, and the colour the glyphs themselves are drawn in.
    Json::Value tint(Json::arrayValue), glyphs(Json::arrayValue);
    for (int channel : {20, 20, 20})
        tint.append(channel);
    for (int channel : {255, 255, 255, 255})
        glyphs.append(channel);
    // Json::Value compares arrays element by element and by length, so the tint must have exactly
    // three channels and the glyph colour four.
    EXPECT_EQ(status["color"], tint);
    EXPECT_EQ(status["textColor"], glyphs);
    EXPECT_FALSE(buttons[0].isMember("textColor")) << "only labels draw text in a colour of their own";
    EXPECT_EQ(gallery.send("find", selector("tag", 424242))["nodes"].size(), 0u);
}

TEST_F(DriverEndToEndTest, TapOnASelectorPressesTheButtonAndPlaysItsSound)
{
    // Emptying the sound log first means the single effect expected below can come only from the
    // tap.
    gallery.send("sounds", object({{"clear", true}}));
    const Json::Value tap = gallery.send("tap", selector("name", "tapButton"));
    ASSERT_TRUE(tap["ok"].asBool());
    // A tap on a selector lands in the middle of the node's box: 200 + 320 / 2 = 360 and 850 + 100
    // / 2 = 900.
    EXPECT_DOUBLE_EQ(tap["x"].asDouble(), 360);
    EXPECT_DOUBLE_EQ(tap["y"].asDouble(), 900);
    EXPECT_EQ(status(), "tapped 1");

    const Json::Value effects = gallery.send("sounds")["effects"];
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]["path"], "sounds/sound_btn_click.mp3");
    EXPECT_EQ(effects[0]["loop"], false);

    // The point (10, 10) lies outside the button's box, which starts at (200, 850), so the count
    // must stay at 1.
    gallery.send("tap", object({{"x", 10}, {"y", 10}}));
    EXPECT_EQ(status(), "tapped 1");
}

TEST_F(DriverEndToEndTest, TypeAndEditEndDriveTheEditBoxAsTheKeyboardWould)
{
    // No edit box has been opened yet, so typing has to be refused.
    EXPECT_FALSE(gallery.send("type", object({{"text", "abc"}}))["ok"].asBool());

    gallery.send("tap", selector("name", "nameBox"));
    EXPECT_EQ(status(), "began");
    // Ten syllables go in and eight remain, matching the box's maxLength of 8. The limit therefore
    // counts characters and not UTF-8 bytes, of which eight such syllables take 24.
    ASSERT_TRUE(gallery.send("type", object({{"text", "가나다라마바사아자차"}}))["ok"].asBool());
    EXPECT_EQ(status(), "changed:가나다라마바사아");
    EXPECT_EQ(gallery.send("find", selector("name", "nameBox"))["nodes"][0]["text"], "가나다라마바사아");

    // The unknown action must be refused without closing the edit box, since the next editEnd
    // still has to succeed.
    EXPECT_FALSE(gallery.send("editEnd", object({{"action", "later"}}))["ok"].asBool());
    ASSERT_TRUE(gallery.send("editEnd", object({{"action", "return"}}))["ok"].asBool());
    EXPECT_EQ(status(), "return,ended:가나다라마바사아");
    // The return above has already ended the editing, so a second end has nothing to act on.
    EXPECT_FALSE(gallery.send("editEnd", object({{"action", "done"}}))["ok"].asBool());
}

TEST_F(DriverEndToEndTest, NativeDialogsAreListedAndAnsweredWithTheirTag)
{
    gallery.send("hostLog", object({{"clear", true}}));
    // Answering is refused while no dialog is open.
    EXPECT_FALSE(gallery.send("answerDialog", object({{"button", "confirm"}}))["ok"].asBool());

    gallery.send("tap", selector("name", "alertButton"));
    EXPECT_TRUE(gallery.waitFor(object({{"dialog", true}, {"hostCall", "JniShowAlertDialog"}}), 2));
    const Json::Value dialogs = gallery.send("dialogs")["dialogs"];
    ASSERT_EQ(dialogs.size(), 1u);
    // The tag 7 ties the exchange together: it appears here, as the fifth argument of the host
    // call, in the reply to answerDialog, and in the status text the game shows afterwards.
    EXPECT_EQ(dialogs[0]["tag"], 7);
    EXPECT_EQ(dialogs[0]["title"], "알림");
    EXPECT_EQ(dialogs[0]["confirm"], "확인");
    EXPECT_EQ(dialogs[0]["cancel"], "취소");

    // With "clear" the reply still holds the calls logged so far and the log is emptied after
    // that, which is why the next hostLog finds none.
    const Json::Value calls = gallery.send("hostLog", object({{"clear", true}}))["calls"];
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["method"], "JniShowAlertDialog");
    EXPECT_EQ(calls[0]["args"][4], 7);
    EXPECT_TRUE(calls[0]["time"].isNumeric());
    EXPECT_EQ(gallery.send("hostLog")["calls"].size(), 0u);

    EXPECT_EQ(gallery.send("answerDialog", object({{"button", "cancel"}}))["tag"], 7);
    EXPECT_EQ(status(), "alert cancel 7");
    EXPECT_EQ(gallery.send("dialogs")["dialogs"].size(), 0u);
}

TEST_F(DriverEndToEndTest, NativeCallbacksReachTheGame)
{
    ASSERT_TRUE(gallery.send("native", object({{"name", "NativeJniInAppShowProgress"}}))["ok"].asBool());
    const Json::Value spinner = gallery.send("find", selector("tag", 900001))["nodes"];
    ASSERT_EQ(spinner.size(), 1u);
    EXPECT_EQ(spinner[0]["image"], "images/progress_img.png");
    // The wait overlay switched the buttons off, and its spinner keeps the screen busy.
    EXPECT_EQ(gallery.send("find", selector("type", "Menu"))["nodes"][0]["enabled"], false);
    EXPECT_FALSE(gallery.waitFor(object({{"idle", true}}), 0.3));

    // The show call left "args" out and this one passes an empty list; the checks after each
    // expect both forms to reach the game.
    gallery.send("native", object({{"name", "NativeJniInAppHideProgress"}, {"args", Json::arrayValue}}));
    EXPECT_EQ(gallery.send("find", selector("tag", 900001))["nodes"].size(), 0u);
    EXPECT_EQ(gallery.send("find", selector("type", "Menu"))["nodes"][0]["enabled"], true);
    EXPECT_TRUE(gallery.waitFor(object({{"idle", true}}), 5));

    EXPECT_FALSE(gallery.send("native", object({{"name", "NativeJniNoSuch"}}))["ok"].asBool());
    // A callback that exists must still refuse an argument of the wrong type, here a string.
    Json::Value wrongArgs(Json::arrayValue);
    wrongArgs.append("thirty");
    EXPECT_FALSE(
        gallery.send("native", object({{"name", "NativeJniOfferCoinUpdate"}, {"args", wrongArgs}}))["ok"].asBool());
}

TEST_F(DriverEndToEndTest, LifecycleFreezesAndResumesTheGame)
{
    gallery.send("native", object({{"name", "NativeJniInAppShowProgress"}}));
    // Looks the spinner up anew each time, because an answer is a snapshot and does not follow the
    // node.
    auto rotation = [this] { return gallery.send("find", selector("tag", 900001))["nodes"][0]["rotation"].asDouble(); };
    gallery.send("step", object({{"seconds", 0.5}}));
    const double before = rotation();
    // Half a second turns the spinner by 130 degrees, a rate of 260 per second. The later quarter
    // second must therefore add 65.
    EXPECT_NEAR(before, 130, 1);

    gallery.send("hostLog", object({{"clear", true}}));
    ASSERT_TRUE(gallery.send("lifecycle", object({{"event", "background"}}))["ok"].asBool());
    gallery.send("step", object({{"seconds", 1}}));
    // The comparison is for equality with no tolerance of degrees: a whole second stepped in the
    // background must not move the spinner at all.
    EXPECT_DOUBLE_EQ(rotation(), before);

    gallery.send("lifecycle", object({{"event", "foreground"}}));
    // Coming back asks the Java activity for offer points earned while away.
    EXPECT_TRUE(gallery.waitFor(object({{"hostCall", "JniOfferWallPointCheck"}}), 1));
    gallery.send("step", object({{"seconds", 0.25}}));
    // One degree is less than 4 ms of turning at this rate, so neither the background second nor
    // the wait for the host call may show up in the angle.
    EXPECT_NEAR(rotation(), before + 65, 1);
    EXPECT_FALSE(gallery.send("lifecycle", object({{"event", "sleep"}}))["ok"].asBool());
}

TEST_F(DriverEndToEndTest, StateAndStoredSettings)
{
    const Json::Value state = gallery.send("state");
    EXPECT_EQ(state["screen"], 1001);
    EXPECT_EQ(state["scene"], 1001);
    for (const char* key : {"NickName", "Coin", "CurStage", "MyScore", "MemberTable"})
        EXPECT_TRUE(state["member"].isMember(key)) << key;
    EXPECT_TRUE(state["multi"]["players"].isArray());
    EXPECT_EQ(state["socket"]["connected"], false);

    Json::Value values(Json::objectValue);
    values["UDKey_MainPopup_CNT"] = 3;
    values["UDKey_MainPopup_CurPKName"] = "org.example.app";
    ASSERT_TRUE(gallery.send("setPrefs", object({{"values", values}}))["ok"].asBool());
    // Pairs an integer, a type accepted above, with an array, which cannot be stored.
    Json::Value bad(Json::objectValue);
    bad["UDKey_MainPopup_REVIEW"] = 1;
    bad["UDKey_MainPopup_FirstPKName"] = Json::arrayValue;
    EXPECT_FALSE(gallery.send("setPrefs", object({{"values", bad}}))["ok"].asBool());

    const Json::Value prefs = gallery.send("prefs")["values"];
    // Equality with the first set shows that the refused request stored nothing, not even its
    // integer, and that no further settings are listed.
    EXPECT_EQ(prefs, values);
    EXPECT_TRUE(std::filesystem::exists(gallery.dataDir() + "UserDefault.json"));
}

TEST_F(DriverEndToEndTest, HostSandboxCanBeReadAndChanged)
{
    const Json::Value sandbox = gallery.send("host");
    EXPECT_EQ(sandbox["products"][0], "coin_pack_1");
    EXPECT_EQ(sandbox["products"][4], "coin_pack_5");
    EXPECT_EQ(sandbox["exitRequested"], false);

    Json::Value set(Json::objectValue);
    set["offerCredit"] = object({{"coins", 55}, {"name", "보너스"}});
    // Appending to a member that does not exist yet turns it into an array, so this sends a list
    // of one package.
    set["installed"].append("org.example.app");
    set["autoStart"] = false;
    const Json::Value changed = gallery.send("host", object({{"set", set}}));
    EXPECT_EQ(changed["offerCredit"]["coins"], 55);
    EXPECT_EQ(changed["installed"][0], "org.example.app");
    EXPECT_EQ(changed["autoStart"], false);

    // "exitRequested" can be read from the sandbox, as above, but not set; "weather" is no known
    // key. Both must be refused.
    for (const char* key : {"exitRequested", "weather"}) {
        Json::Value wrong(Json::objectValue);
        wrong[key] = true;
        EXPECT_FALSE(gallery.send("host", object({{"set", wrong}}))["ok"].asBool()) << key;
    }
}

TEST_F(DriverEndToEndTest, ScreenshotWritesTheFrameAsAPng)
{
    const std::string path = gallery.dataDir() + "shot.png";
    const Json::Value shot = gallery.send("screenshot", object({{"path", path}}));
    ASSERT_TRUE(shot["ok"].asBool()) << shot["error"];
    EXPECT_EQ(shot["width"], 720);
    EXPECT_EQ(shot["height"], 1280);

    std::ifstream file(path, std::ios::binary);
    // A PNG opens with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type.
    // The width therefore starts at byte 16 and the height at byte 20, and 24 bytes cover both.
    unsigned char header[24] = {};
    file.read(reinterpret_cast<char*>(header), sizeof header);
    // A file shorter than the header leaves the stream in a failed state, so this also catches a
    // truncated image.
    ASSERT_TRUE(file);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 1, 3), "PNG");
    // PNG stores integers with the high byte first: 720 is 00 00 02 D0, and (2 << 8) + 208 = 720.
    auto be32 = [&header](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    EXPECT_EQ(be32(16), 720);
    EXPECT_EQ(be32(20), 1280);

    EXPECT_FALSE(gallery.send("screenshot", object({{"path", "/nonexistent-dir/x/shot.png"}}))["ok"].asBool());
}

TEST_F(DriverEndToEndTest, BackKeyOnTheMainMenuExitsAfterAnswering)
{
    // No scene listener takes the key here, so the activity's back route
    // carries it; on the main menu's screen code that asks the app to exit.
    const Json::Value answer = gallery.send("key", object({{"key", "back"}}));
    EXPECT_TRUE(answer["ok"].asBool());
    // The process is gone once this is answered: the host calls made on the
    // way out come with the answer.
    std::vector<std::string> methods;
    for (const Json::Value& call : answer["hostCalls"])
        methods.push_back(call["method"].asString());
    // Comparing whole vectors fixes the order and the number of calls: the back press first, then
    // the exit, and nothing else.
    EXPECT_EQ(methods, (std::vector<std::string>{"NativeJniOnBackPressed", "JniAppExit"}));
    // Collecting the status here also means the fixture's destructor sends no quit to a process
    // that has ended.
    EXPECT_EQ(gallery.waitForExit(), 0);
}

TEST(DriverProgramTest, BadOptionsExitWithStatusTwoAndOneLine)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--headless", "--driver", "carrier-pigeon"},
          std::vector<std::string>{"--headless", "--driver", "stdio", "--bogus"}}) {
        std::string errors;
        // Status 2 cannot be confused with 127, which the child returns when execv fails, or with
        // -1 for a failed pipe or a signal.
        EXPECT_EQ(runProgram(args, &errors), 2);
        // One newline means a single finished line, so neither a silent exit nor a long usage text
        // passes.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
}

TEST(DriverProgramTest, TheGameStartsWithTheLoadingSceneAndThePermissionHandshake)
{
    DriverClient game;
    // This run has no gallery option, so the game itself starts; scene 1000 and the start callback
    // are expected together within 10 seconds.
    EXPECT_TRUE(game.waitFor(object({{"scene", 1000}, {"hostCall", "NativeJniGameStart"}}), 10));
    const Json::Value calls = game.send("hostLog")["calls"];
    ASSERT_GE(calls.size(), 2u);
    // The permission request has to be the first host call in the log, ahead of the game start.
    EXPECT_EQ(calls[0]["method"], "JniAndroid_M_Authority");

    DriverClient waiting{{"--no-auto-start"}};
    EXPECT_TRUE(waiting.waitFor(object({{"hostCall", "JniAndroid_M_Authority"}}), 10));
    waiting.send("step", object({{"seconds", 1}}));
    // The handshake has begun, but without auto start the start callback must stay out even after
    // a stepped second. Here the wait running out is the expected result.
    EXPECT_FALSE(waiting.waitFor(object({{"hostCall", "NativeJniGameStart"}}), 0.2));
}

// Starts the program by hand, because DriverClient speaks over standard input and output. Port 0
// lets the system choose a free port, and the number is then read from the program's standard
// error.
TEST(DriverProgramTest, TheDriverAnswersOnALoopbackPort)
{
    const std::string dataDir = (std::filesystem::temp_directory_path() / "brightleaf-e2e-tcp").string();
    int errPipe[2];
    ASSERT_EQ(::pipe(errPipe), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(errPipe[1], STDERR_FILENO);
        ::close(errPipe[0]);
        ::close(errPipe[1]);
        const std::string program = DriverClient::programPath();
        ::execl(program.c_str(), program.c_str(), "--headless", "--widget-gallery", "--driver", "tcp:0", "--data-dir",
                dataDir.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(errPipe[1]);
    std::string errors;
    std::smatch match;
    const std::regex listening("driver listening tcp:([0-9]+)");
    char c;
    // Reads byte by byte until the announcement is complete. The pattern already matches after the
    // first digit, so without the newline check "tcp:45123" could be taken as port 4. back() is
    // reached only after a match, when the string is not empty.
    while (!std::regex_search(errors, match, listening) || errors.back() != '\n') {
        // If the program ends early, read returns 0 and the test stops, showing what was printed
        // so far.
        ASSERT_EQ(::read(errPipe[0], &c, 1), 1) << errors;
        errors += c;
    }
    const int port = std::stoi(match[1]);

    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Three lines go out in one write, so the driver must split them itself and carry on past the
    // bad one in the middle.
    const std::string requests = "{\"id\":1,\"cmd\":\"state\"}\nnot json\n{\"id\":2,\"cmd\":\"quit\"}\n";
    ASSERT_EQ(::write(sock, requests.data(), requests.size()), static_cast<ssize_t>(requests.size()));
    std::string answers;
    char chunk[4096];
    ssize_t got;
    // The loop ends when the program closes the connection, which the quit request is there to
    // bring about.
    while ((got = ::read(sock, chunk, sizeof chunk)) > 0)
        answers.append(chunk, static_cast<size_t>(got));
    ::close(sock);
    ::close(errPipe[0]);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    std::filesystem::remove_all(dataDir);

    std::vector<Json::Value> lines;
    std::istringstream in(answers);
    for (std::string line; std::getline(in, line);) {
        Json::Value value;
        std::istringstream parse(line);
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), parse, &value, nullptr)) << line;
        lines.push_back(value);
    }
    ASSERT_EQ(lines.size(), 3u) << answers;
    EXPECT_EQ(lines[0]["id"], 1);
    EXPECT_TRUE(lines[0]["ok"].asBool());
    // The line that is not JSON gets its answer in its own place, between the other two, with a
    // null id.
    EXPECT_TRUE(lines[1]["id"].isNull());
    EXPECT_FALSE(lines[1]["ok"].asBool());
    EXPECT_TRUE(lines[2]["ok"].asBool());
    // WEXITSTATUS has a meaning only for a normal exit, so that is tested first.
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
}

} // namespace

namespace {

TEST(DriverProgramTest, TheDemoWritesAScreenshotPerScreenReached)
{
    // Of this process alone: other test runs on the machine shoot demos too.
    const auto dir = std::filesystem::temp_directory_path() / ("brightleaf-e2e-demo-" + std::to_string(::getpid()));
    // Process ids are reused, so a directory left by an earlier run could otherwise let an old
    // screenshot pass the check below.
    std::filesystem::remove_all(dir);
    std::string errors;
    // No game server here: the demo gets as far as the loading screen.
    EXPECT_EQ(runProgram({"--headless", "--demo", (dir / "shots").string(), "--data-dir", (dir / "data").string(),
                          "--server", "http://127.0.0.1:9/"},
                         &errors),
              0)
        << errors;
    EXPECT_TRUE(std::filesystem::exists(dir / "shots" / "01-loading.png")) << errors;
    std::filesystem::remove_all(dir);
}

} // namespace

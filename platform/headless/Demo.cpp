// The scripted demo: the single-player road of one stage, through the driver
// as any black-box client would, one screenshot per screen and popup. It plays
// the member's current stage; by default the member is a new one in a data
// dir of the demo's own (see DemoDataDir), so the player's account is never
// touched. A screen that does not come up ends the demo with an error rather
// than a shot of something else.
#include "platform/headless/Demo.h"

#include "platform/headless/Driver.h"

#include "net/NetManager.h"
#include "net/StageInfo.h"
#include "net/StageInfoItem.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

// Real seconds; each wait ends as soon as its condition holds.
constexpr double kStartUpTimeout = 30;
constexpr double kScreenTimeout = 10;

Json::Value object(std::initializer_list<std::pair<const char*, Json::Value>> members)
{
    Json::Value out(Json::objectValue);
    for (const auto& [key, value] : members)
        out[key] = value;
    return out;
}

std::string compact(const Json::Value& value)
{
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, value);
}

enum class StartUp { MainMenu, Failed, Stuck };

class DemoSession {
public:
    DemoSession(Driver& driver, std::filesystem::path directory)
        : m_driver(driver)
        , m_directory(std::move(directory))
    {
    }

    Json::Value send(const std::string& cmd, Json::Value arguments = Json::Value(Json::objectValue))
    {
        arguments["cmd"] = cmd;
        Json::Value answer;
        Json::Reader().parse(m_driver.handleLine(compact(arguments)), answer);
        return answer;
    }

    bool waitFor(const Json::Value& condition, double timeout = kScreenTimeout)
    {
        return send("waitFor", object({{"until", condition}, {"timeout", timeout}}))["ok"].asBool();
    }

    // Waits for the screen to be up and settled (no request in flight, no
    // animation running); false, with a message, when it never came.
    bool reach(const char* what, Json::Value condition, double timeout = kScreenTimeout)
    {
        condition["idle"] = true;
        if (waitFor(condition, timeout))
            return true;
        std::fprintf(stderr, "demo: stopped: %s never came up\n", what);
        return false;
    }

    // The start-up chain ends in the main menu or in the failure dialog.
    StartUp startUpOutcome(double timeout)
    {
        constexpr double kSlice = 0.25;
        for (double waited = 0; waited < timeout; waited += 2 * kSlice) {
            if (waitFor(object({{"scene", 1001}}), kSlice))
                return StartUp::MainMenu;
            if (waitFor(object({{"dialog", true}}), kSlice))
                return StartUp::Failed;
        }
        return StartUp::Stuck;
    }

    // Waits for the game to call `method` of the Java activity; false at
    // once when the failure dialog opens instead.
    bool hostCallOrFailure(const char* method)
    {
        constexpr double kSlice = 0.25;
        for (double waited = 0; waited < kScreenTimeout; waited += kSlice) {
            if (waitFor(object({{"hostCall", method}}), kSlice))
                return true;
            if (!send("dialogs")["dialogs"].empty())
                return false;
        }
        return false;
    }

    bool tap(const Json::Value& selector)
    {
        if (send("tap", object({{"selector", selector}}))["ok"].asBool())
            return true;
        std::fprintf(stderr, "demo: stopped: nothing to tap for %s\n", compact(selector).c_str());
        return false;
    }

    void typeAnswer(const std::string& text)
    {
        send("tap", object({{"selector", object({{"type", "EditBox"}})}}));
        send("type", object({{"text", text}}));
        send("editEnd", object({{"action", "done"}}));
    }

    void step(double seconds) { send("step", object({{"seconds", seconds}})); }

    bool shoot(const char* fileName)
    {
        noteNativeDialogs(fileName);
        const std::string path = (m_directory / fileName).string();
        if (!send("screenshot", object({{"path", path}}))["ok"].asBool()) {
            std::fprintf(stderr, "demo: cannot write %s\n", path.c_str());
            return false;
        }
        std::fprintf(stderr, "demo: %s\n", path.c_str());
        ++m_written;
        return true;
    }

    int written() const { return m_written; }

private:
    // The host's dialogs are not drawn headless; the log says what a player
    // would see over the shot.
    void noteNativeDialogs(const char* fileName)
    {
        const Json::Value dialogs = send("dialogs")["dialogs"];
        for (const Json::Value& dialog : dialogs) {
            std::string message = dialog["message"].asString();
            std::replace(message.begin(), message.end(), '\n', ' ');
            std::fprintf(stderr, "demo: %s has a native dialog over it (not drawn headless): \"%s\" \"%s\" [%s | %s]\n",
                         fileName, dialog["title"].asCString(), message.c_str(), dialog["confirm"].asCString(),
                         dialog["cancel"].asCString());
        }
    }

    Driver& m_driver;
    std::filesystem::path m_directory;
    int m_written = 0;
};

Json::Value image(const char* path, const char* type = "MenuItem")
{
    return object({{"type", type}, {"image", path}});
}

// What the start-up chain brought home for `stage`, or nothing when the
// server's list does not hold five questions for it.
std::optional<const StageInfoItem*> stageItem(int stage)
{
    if (stage < 1 || stage > static_cast<int>(StageInfo::stageInfoList.size()))
        return std::nullopt;
    const StageInfoItem* item = StageInfo::stageInfoList.at(stage - 1);
    if (!item || item->AnswerList.size() < 5 || item->HintList.size() < 5)
        return std::nullopt;
    return item;
}

// Buys the hint (or the answer) of the question on screen: the question
// popup, then the dialog with what was bought.
bool buyAndShoot(DemoSession& demo, const char* button, const char* popupShot, const std::string& bought,
                 const char* dialogShot)
{
    if (!demo.tap(image(button))
        || !demo.reach("the question popup", object({{"node", object({{"class", "KDPopup"}})}})))
        return false;
    if (!demo.shoot(popupShot) || !demo.tap(image("images/popup_btn_right_n.png")))
        return false;
    // Too few coins or no server: the screen never came, and a shot of
    // whatever is there instead would mislead.
    const std::string what = std::string("the dialog of what was bought (") + dialogShot + ")";
    if (!demo.reach(what.c_str(), object({{"node", object({{"text", bought}})}})))
        return false;
    if (!demo.shoot(dialogShot))
        return false;
    return demo.tap(image("images/game/game_answer_dialog_btn_n.png"));
}

void answerNativeDialogs(DemoSession& demo)
{
    for (int i = 0; i < 8 && !demo.send("dialogs")["dialogs"].empty(); ++i)
        demo.send("answerDialog", object({{"button", "confirm"}}));
}

// The first main menu of a run opens what the server's start-up data asks
// for: the notices as native dialogs, the notice image, the recommended app.
// The demo shoots each and closes it as a player would.
bool passStartPopups(DemoSession& demo)
{
    const int screen = demo.send("state")["screen"].asInt();
    if (screen == 5001) {
        if (!demo.reach("the notice image", object({{"screen", 5001}})) || !demo.shoot("02a-notice-image.png"))
            return false;
        answerNativeDialogs(demo);
        if (!demo.tap(image("images/notice_image_dialog_close_btn_n.png")))
            return false;
    }
    if (demo.send("state")["screen"].asInt() == 5002) {
        if (!demo.reach("the recommended app", object({{"screen", 5002}})) || !demo.shoot("02b-recommended-app.png"))
            return false;
        if (!demo.tap(object({{"type", "Label"}, {"text", "닫기"}})))
            return false;
    }
    answerNativeDialogs(demo);
    return true;
}

int playStage(DemoSession& demo)
{
    if (!demo.reach("the main menu", object({{"scene", 1001}})) || !passStartPopups(demo))
        return 1;
    if (!demo.reach("the main menu's icons", object({{"screen", 1001}})) || !demo.shoot("02-main-menu.png"))
        return 1;

    if (!demo.tap(image("images/main/main_start_btn_n.png")) || !demo.reach("the stage map", object({{"scene", 2001}})))
        return 1;
    if (!demo.shoot("03-stage-map.png"))
        return 1;

    // The current stage, or stage 1 again once every stage is cleared.
    int stage = demo.send("state")["member"]["CurStage"].asInt();
    if (!stageItem(stage))
        stage = 1;
    const std::optional<const StageInfoItem*> item = stageItem(stage);
    if (!item) {
        std::fprintf(stderr, "demo: stopped: the server's question list has no playable stage\n");
        return 1;
    }
    if (!demo.tap(object({{"type", "Button"}, {"tag", stage - 1}})))
        return 1;
    if (!demo.reach("the question scene", object({{"scene", 3001}})) || !demo.shoot("04-question.png"))
        return 1;

    // Halfway through the wrong-answer feedback: the mark risen, the check
    // button gone.
    demo.typeAnswer((*item)->AnswerList[0] + "아님");
    demo.step(0.5);
    if (!demo.shoot("05-wrong-answer.png"))
        return 1;
    demo.step(1.2);

    if (!buyAndShoot(demo, "images/game/game_hint_btn_n.png", "06-hint-question.png", (*item)->HintList[0],
                     "07-hint-dialog.png"))
        return 1;
    if (!buyAndShoot(demo, "images/game/game_answer_btn_n.png", "08-answer-question.png", (*item)->AnswerList[0],
                     "09-answer-dialog.png"))
        return 1;
    demo.reach("the question scene", object({{"scene", 3001}}));

    // The success mark at its largest.
    demo.typeAnswer((*item)->AnswerList[0]);
    demo.step(0.1);
    if (!demo.shoot("10-right-answer.png"))
        return 1;
    for (int q = 1; q < 5; ++q) {
        const std::string number = std::to_string(stage) + "-" + std::to_string(q + 1);
        if (!demo.reach(("question " + number).c_str(), object({{"node", object({{"text", number}})}})))
            return 1;
        demo.typeAnswer((*item)->AnswerList[q]);
    }

    if (!demo.reach("the stage result", object({{"scene", 4001}})) || !demo.shoot("11-result.png"))
        return 1;
    if (!demo.tap(image("images/result/result_btn_n.png")))
        return 1;
    // After the last stage the next button leads to the map instead.
    if (!demo.reach("the next stage", object({{"scene", stageItem(stage + 1) ? 3001 : 2001}}))
        || !demo.shoot("12-next-stage.png"))
        return 1;
    demo.send("key", object({{"key", "back"}}));
    if (!demo.reach("the stage map", object({{"scene", 2001}})) || !demo.shoot("13-stage-map-after.png"))
        return 1;
    return 0;
}

} // namespace

int runDemo(Driver& driver, const std::string& directory)
{
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        std::fprintf(stderr, "demo: cannot create %s: %s\n", directory.c_str(), error.message().c_str());
        return 1;
    }
    DemoSession demo(driver, directory);

    int status = 1;
    // The loading screen's spinner turns for as long as it is up: never idle.
    if (demo.waitFor(object({{"scene", 1000}, {"hostCall", "NativeJniGameStart"}}))) {
        // Mid-chain, so that the bar shows progress: the member id is asked
        // for as the second step completes.
        demo.hostCallOrFailure("JniGetMemberID");
        if (demo.shoot("01-loading.png")) {
            switch (demo.startUpOutcome(kStartUpTimeout)) {
            case StartUp::MainMenu:
                status = playStage(demo);
                break;
            case StartUp::Failed:
                // Not a fault of the demo: it shot what a player would see.
                status = demo.shoot("02-failure.png") ? 0 : 1;
                std::fprintf(stderr,
                             "demo: stopped: no game server answers at %s (start the dev stack or pass --server)\n",
                             NetManager::getBaseUrl().c_str());
                break;
            case StartUp::Stuck:
                std::fprintf(stderr, "demo: stopped: the start-up chain never ended\n");
                break;
            }
        }
    }
    std::fprintf(stderr, "demo: %d screenshot(s) in %s\n", demo.written(), directory.c_str());
    return status;
}

DemoDataDir::DemoDataDir()
{
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "brightleaf-demo-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()))
        m_path = std::string(buffer.data()) + "/";
}

DemoDataDir::~DemoDataDir()
{
    if (m_path.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

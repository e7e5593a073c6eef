// The game in its window on a virtual X display: driven through the TCP
// driver and through real X input events, its pixels on the screen checked
// against the driver's own screenshot, and its ways to end.

#include "XDisplay.h"

#include "support/LineReader.h"

#include "engine/image/Image.h"
#include "platform/desktop/HostOverlay.h"
#include "platform/host/HostDialogs.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <regex>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Big enough for the whole 720 x 1280 frame at one pixel per design unit.
constexpr int kScreenWidth = 900;
constexpr int kScreenHeight = 1400;

// `brightleaf --widget-gallery --driver tcp:0` in a window on `display`,
// with a driver connection to it.
class WindowGame {
public:
    explicit WindowGame(const std::string& display)
    {
        m_dir = fs::temp_directory_path() / ("window-test-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(Clock::now().time_since_epoch().count()));
        fs::create_directories(m_dir);
        const std::string log = (m_dir / "stderr.txt").string();
        const std::string data = (m_dir / "data").string() + "/";
        m_pid = ::fork();
        if (m_pid == 0) {
            ::setenv("DISPLAY", display.c_str(), 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            // Drivers that SDL loads for the display and unloads at exit leave
            // a few hundred bytes behind whose stacks name no module, so no
            // suppression can match them: the window's child checks memory
            // errors, and the leak checks stay with the headless runs of the
            // same code.
            ::setenv("LSAN_OPTIONS", "suppressions=" BRIGHTLEAF_LSAN_SUPPRESSIONS ":detect_leaks=0", 1);
            std::FILE* err = std::freopen(log.c_str(), "w", stderr);
            (void)err;
            ::execl(BRIGHTLEAF_PROGRAM, BRIGHTLEAF_PROGRAM, "--widget-gallery", "--driver", "tcp:0", "--data-dir",
                    data.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const int port = waitForPort(log);
        if (port > 0)
            connectTo(port);
    }

    ~WindowGame()
    {
        if (m_socket >= 0)
            ::close(m_socket);
        if (m_status == kRunning && m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    bool connected() const { return m_socket >= 0; }
    const fs::path& dir() const { return m_dir; }

    Json::Value send(const std::string& cmd, Json::Value request = Json::Value(Json::objectValue))
    {
        request["cmd"] = cmd;
        request["id"] = m_nextId++;
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        const std::string line = Json::writeString(writer, request) + "\n";
        if (::send(m_socket, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
            return Json::Value();
        Json::Value answer;
        std::istringstream in(readLine());
        Json::CharReaderBuilder reader;
        std::string errors;
        Json::parseFromStream(reader, in, &answer, &errors);
        return answer;
    }

    std::string status()
    {
        Json::Value request;
        request["selector"]["name"] = "status";
        return send("find", request)["nodes"][0]["text"].asString();
    }

    // Waits (real time, the window runs on it) until the gallery's status reads `text`.
    bool waitForStatus(const std::string& text)
    {
        Json::Value request;
        request["until"]["node"]["name"] = "status";
        request["until"]["node"]["text"] = text;
        request["timeout"] = 10;
        return send("waitFor", request)["ok"].asBool();
    }

    // The exit status once the process ended, or -1 after `timeoutSeconds`.
    int waitForExit(double timeoutSeconds)
    {
        const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
        while (m_status == kRunning && Clock::now() < deadline) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return m_status == kRunning ? -1 : m_status;
    }

private:
    static constexpr int kRunning = -2;

    int waitForPort(const std::string& log)
    {
        const std::regex listening("driver listening tcp:([0-9]+)");
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            std::ifstream in(log);
            std::stringstream text;
            text << in.rdbuf();
            std::smatch match;
            const std::string content = text.str();
            if (std::regex_search(content, match, listening))
                return std::stoi(match[1]);
            if (waitForExit(0) != -1)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    void connectTo(int port)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_socket);
            m_socket = -1;
        }
        m_answers.setDescriptor(m_socket);
    }

    std::string readLine() { return m_answers.readLine(std::chrono::seconds(30)).value_or(std::string()); }

    fs::path m_dir;
    pid_t m_pid = -1;
    int m_status = kRunning;
    int m_socket = -1;
    int m_nextId = 1;
    LineReader m_answers;
};

struct Difference {
    double mean = 0;          // mean absolute difference per channel, 0..255
    double farOffShare = 0;   // share of pixels with a channel off by more than 48
};

Difference compare(const ScreenPixels& screen, const engine::Image& shot)
{
    Difference out;
    if (screen.width != shot.width() || screen.height != shot.height())
        return {255, 1};
    double total = 0;
    size_t farOff = 0;
    for (size_t i = 0; i < screen.pixels.size(); ++i) {
        int worst = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>(screen.pixels[i] >> shift & 0xff);
            const int b = static_cast<int>(shot.pixels()[i] >> shift & 0xff);
            total += std::abs(a - b);
            worst = std::max(worst, std::abs(a - b));
        }
        if (worst > 48)
            ++farOff;
    }
    out.mean = total / (3.0 * static_cast<double>(screen.pixels.size()));
    out.farOffShare = static_cast<double>(farOff) / static_cast<double>(screen.pixels.size());
    return out;
}

uint32_t pixelAtDesign(const ScreenPixels& screen, float x, float y)
{
    return screen.pixels[static_cast<size_t>(1280 - static_cast<int>(y)) * static_cast<size_t>(screen.width) +
                         static_cast<size_t>(x)];
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const auto missing = missingXTool())
            GTEST_SKIP() << *missing << " is not installed: the window test needs Xvfb and xdotool";
        display = std::make_unique<VirtualDisplay>(kScreenWidth, kScreenHeight);
        ASSERT_TRUE(display->running()) << "Xvfb did not start";
        x = std::make_unique<XClient>(display->name());
        ASSERT_TRUE(x->connected());
        game = std::make_unique<WindowGame>(display->name());
        ASSERT_TRUE(game->connected()) << "the game did not serve its driver";
        window = x->waitForWindow("Brightleaf", 10);
        ASSERT_NE(window, 0u) << "no window appeared";
        ASSERT_TRUE(game->waitForStatus("ready"));
    }

    void TearDown() override
    {
        game.reset();
        x.reset();
        display.reset();
    }

    // A click of the real mouse at a point of the window, in window pixels.
    void click(int px, int py)
    {
        ASSERT_TRUE(xdotool(display->name(), {"mousemove", "--window", std::to_string(window), std::to_string(px),
                                              std::to_string(py), "click", "1"}));
    }
    // The same at a design point, while the window shows the frame at one pixel per unit.
    void clickDesign(float dx, float dy) { click(static_cast<int>(dx), 1280 - static_cast<int>(dy)); }

    void key(const std::string& name)
    {
        ASSERT_TRUE(xdotool(display->name(), {"windowfocus", "--sync", std::to_string(window)}));
        ASSERT_TRUE(xdotool(display->name(), {"key", name}));
    }

    // The screen over the window matches the driver's screenshot, retried while
    // the window may still be catching up with the last frame.
    Difference screenAgainstScreenshot()
    {
        const std::string path = (game->dir() / "shot.png").string();
        Json::Value request;
        request["path"] = path;
        EXPECT_TRUE(game->send("screenshot", request)["ok"].asBool());
        const auto shot = engine::Image::fromFile(path);
        EXPECT_TRUE(shot.has_value());
        if (!shot)
            return {255, 1};
        Difference difference;
        for (int attempt = 0; attempt < 20; ++attempt) {
            difference = compare(x->capture(x->geometry(window)), *shot);
            if (difference.mean < 1.0 && difference.farOffShare < 0.002)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return difference;
    }

    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<XClient> x;
    std::unique_ptr<WindowGame> game;
    unsigned long window = 0;
};

TEST_F(WindowTest, ShowsTheDriversFrameAndPlaysWithTheRealMouseAndKeyboard)
{
    const XRect geometry = x->geometry(window);
    ASSERT_EQ(geometry.width, 720) << "the screen fits the frame at its own size";
    ASSERT_EQ(geometry.height, 1280);

    const Difference idle = screenAgainstScreenshot();
    EXPECT_LT(idle.mean, 1.0);
    EXPECT_LT(idle.farOffShare, 0.002);

    clickDesign(360, 900);
    EXPECT_TRUE(game->waitForStatus("tapped 1"));
    const Difference tapped = screenAgainstScreenshot();
    EXPECT_LT(tapped.mean, 1.0) << "the window shows the frame after the tap too";

    // The native dialog is the host's, drawn over the game and answered by a click.
    clickDesign(360, 760);
    EXPECT_TRUE(game->waitForStatus("alert open"));
    HostDialog dialog{7, "알림", "네이티브 대화상자", "확인", "취소"};
    const HostOverlay::DialogLayout layout = HostOverlay::layoutDialog(dialog);
    const ScreenPixels withDialog = x->capture(x->geometry(window));
    EXPECT_EQ(pixelAtDesign(withDialog, layout.card.minX() + 6, layout.card.maxY() - 6), 0xffffffffu)
        << "the dialog's card is on the screen";
    clickDesign(layout.confirm.midX(), layout.confirm.midY());
    EXPECT_TRUE(game->waitForStatus("alert done 7"));
    EXPECT_FALSE(game->send("dialogs")["dialogs"].size());

    // Korean typed with no input method of the system: the built-in composer
    // makes syllables of the Latin keys, and Enter submits the one still
    // being composed with the rest.
    clickDesign(360, 600);
    EXPECT_TRUE(game->waitForStatus("began"));
    ASSERT_TRUE(xdotool(display->name(), {"type", "--delay", "20", "dkssud"}));
    EXPECT_TRUE(game->waitForStatus("changed:안"));
    key("Return");
    EXPECT_TRUE(game->waitForStatus("return,ended:안녕"));

    // A click elsewhere while a syllable is being composed keeps the syllable.
    clickDesign(360, 600);
    EXPECT_TRUE(game->waitForStatus("began"));
    key("BackSpace");
    key("BackSpace");
    EXPECT_TRUE(game->waitForStatus("changed:"));
    ASSERT_TRUE(xdotool(display->name(), {"type", "--delay", "20", "gks"}));
    clickDesign(360, 300);
    EXPECT_TRUE(game->waitForStatus("ended:한"));

    // Shift+Space switches to Latin letters; Backspace takes whole characters.
    clickDesign(360, 600);
    EXPECT_TRUE(game->waitForStatus("began"));
    key("shift+space");
    ASSERT_TRUE(xdotool(display->name(), {"type", "--delay", "20", "ab1"}));
    EXPECT_TRUE(game->waitForStatus("changed:한ab1"));
    key("BackSpace");
    EXPECT_TRUE(game->waitForStatus("changed:한ab"));
    key("Return");
    EXPECT_TRUE(game->waitForStatus("return,ended:한ab"));

    // Escape is the back key: nothing on the gallery listens, so the host hears
    // it, and the main menu's screen code asks the Java activity to exit.
    key("Escape");
    EXPECT_EQ(game->waitForExit(10), 0);
}

TEST_F(WindowTest, ResizedWindowKeepsTheFrameLetterboxedAndClicksLandWhereTheyShow)
{
    ASSERT_TRUE(xdotool(display->name(), {"windowsize", "--sync", std::to_string(window), "640", "640"}));
    // The frame is 640 / 1280 = 0.5 of its size, centred: bars of 140 pixels at the sides.
    EXPECT_TRUE(game->send("step", [] { Json::Value r; r["seconds"] = 0.2; return r; }())["ok"].asBool());
    ScreenPixels screen;
    for (int attempt = 0; attempt < 20; ++attempt) {
        screen = x->capture(x->geometry(window));
        if (screen.width == 640 && (screen.pixels[320 * 640 + 320] & 0xffffff) != 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(screen.width, 640);
    EXPECT_EQ(screen.pixels[320 * 640 + 10] & 0xffffff, 0u) << "a black bar on the left";
    EXPECT_EQ(screen.pixels[320 * 640 + 630] & 0xffffff, 0u) << "and on the right";
    EXPECT_NE(screen.pixels[320 * 640 + 320] & 0xffffff, 0u) << "the gallery in the middle";

    // The tap button's centre, design (360, 900), is at (140 + 180, 190) now.
    click(320, 190);
    EXPECT_TRUE(game->waitForStatus("tapped 1"));

    // Closing the window ends the game with status 0.
    x->requestClose(window);
    EXPECT_EQ(game->waitForExit(10), 0);
}

TEST_F(WindowTest, TheDriversQuitEndsTheWindowedGame)
{
    EXPECT_TRUE(game->send("quit")["ok"].asBool()) << "the answer reaches the client before the end";
    EXPECT_EQ(game->waitForExit(10), 0);
}

} // namespace

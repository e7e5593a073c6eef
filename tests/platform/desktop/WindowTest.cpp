// The game in its window on a virtual X display: driven through the TCP
// driver and through real X input events, its pixels on the screen checked
// against the driver's own screenshot, and its ways to end.

#include "WindowFixture.h"

#include "engine/image/Image.h"
#include "platform/desktop/HostOverlay.h"
#include "platform/host/HostDialogs.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// The gallery's status label, which says what its widgets heard last.
std::string statusText(WindowGame& game)
{
    Json::Value request;
    request["selector"]["name"] = "status";
    return game.send("find", request)["nodes"][0]["text"].asString();
}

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
    return screen.pixels[static_cast<size_t>(1280 - static_cast<int>(y)) * static_cast<size_t>(screen.width)
                         + static_cast<size_t>(x)];
}

class WindowTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        openWindow({"--widget-gallery"});
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(waitForStatus("ready"));
    }

    // Waits (real time, the window runs on it) until the gallery's status reads `text`.
    bool waitForStatus(const std::string& text)
    {
        Json::Value until;
        until["node"]["name"] = "status";
        until["node"]["text"] = text;
        const bool held = game->waitFor(until, 10);
        if (!held)
            ADD_FAILURE() << "the status reads \"" << statusText(*game) << "\", not \"" << text << "\"";
        return held;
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
    EXPECT_TRUE(waitForStatus("tapped 1"));
    const Difference tapped = screenAgainstScreenshot();
    EXPECT_LT(tapped.mean, 1.0) << "the window shows the frame after the tap too";

    // The native dialog is the host's, drawn over the game and answered by a click.
    clickDesign(360, 760);
    EXPECT_TRUE(waitForStatus("alert open"));
    HostDialog dialog{7, "알림", "네이티브 대화상자", "확인", "취소"};
    const HostOverlay::DialogLayout layout = HostOverlay::layoutDialog(dialog);
    const ScreenPixels withDialog = x->capture(x->geometry(window));
    EXPECT_EQ(pixelAtDesign(withDialog, layout.card.minX() + 6, layout.card.maxY() - 6), 0xffffffffu)
        << "the dialog's card is on the screen";
    clickDesign(layout.confirm.midX(), layout.confirm.midY());
    EXPECT_TRUE(waitForStatus("alert done 7"));
    EXPECT_FALSE(game->send("dialogs")["dialogs"].size());

    // Korean typed with no input method of the system: the built-in composer
    // makes syllables of the Latin keys, and Enter submits the one still
    // being composed with the rest.
    clickDesign(360, 600);
    EXPECT_TRUE(waitForStatus("began"));
    typeKeys("dkssud");
    EXPECT_TRUE(waitForStatus("changed:안"));
    key("Return");
    EXPECT_TRUE(waitForStatus("return,ended:안녕"));

    // A click elsewhere while a syllable is being composed keeps the syllable.
    clickDesign(360, 600);
    EXPECT_TRUE(waitForStatus("began"));
    key("BackSpace");
    key("BackSpace");
    EXPECT_TRUE(waitForStatus("changed:"));
    typeKeys("gks");
    clickDesign(360, 300);
    EXPECT_TRUE(waitForStatus("ended:한"));

    // Shift+Space switches to Latin letters; Backspace takes whole characters.
    clickDesign(360, 600);
    EXPECT_TRUE(waitForStatus("began"));
    key("shift+space");
    typeKeys("ab1");
    EXPECT_TRUE(waitForStatus("changed:한ab1"));
    key("BackSpace");
    EXPECT_TRUE(waitForStatus("changed:한ab"));
    key("Return");
    EXPECT_TRUE(waitForStatus("return,ended:한ab"));

    // Escape is the back key: nothing on the gallery listens, so the host hears
    // it, and the main menu's screen code asks the Java activity to exit.
    key("Escape");
    EXPECT_EQ(game->waitForExit(10), 0);
}

TEST_F(WindowTest, ResizedWindowKeepsTheFrameLetterboxedAndClicksLandWhereTheyShow)
{
    ASSERT_TRUE(xdotool(display->name(), {"windowsize", "--sync", std::to_string(window), "640", "640"}));
    // The frame is 640 / 1280 = 0.5 of its size, centred: bars of 140 pixels at the sides.
    EXPECT_TRUE(game->send(
                        "step",
                        [] {
        Json::Value r;
        r["seconds"] = 0.2;
        return r;
                        }())["ok"]
                    .asBool());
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
    EXPECT_TRUE(waitForStatus("tapped 1"));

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

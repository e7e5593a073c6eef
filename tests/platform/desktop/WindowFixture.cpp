/*
 * Puts the game on a virtual X display and plays it with xdotool. SetUp brings up the display and
 * a client connection to it; openWindow then starts the game and stores its window id. The input
 * helpers address that id, so openWindow has to come first.
 */
#include "WindowFixture.h"

void WindowFixture::SetUp()
{
    if (const auto missing = missingXTool())
        GTEST_SKIP() << *missing << " is not installed: the window test needs Xvfb and xdotool";
    display = std::make_unique<VirtualDisplay>(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(display->running()) << "Xvfb did not start";
    x = std::make_unique<XClient>(display->name());
    ASSERT_TRUE(x->connected());
}

void WindowFixture::TearDown()
{
    // Reverse order of creation: the game and the client go before the display they are connected
    // to.
    game.reset();
    x.reset();
    display.reset();
}

void WindowFixture::openWindow(const std::vector<std::string>& args)
{
    game = std::make_unique<WindowGame>(display->name(), args);
    ASSERT_TRUE(game->connected()) << "the game did not serve its driver\n" << game->log();
    window = x->waitForWindow("Brightleaf", 10);
    ASSERT_NE(window, 0u) << "no window appeared";
}

void WindowFixture::click(int px, int py)
{
    ASSERT_TRUE(xdotool(
        display->name(),
        {"mousemove", "--window", std::to_string(window), std::to_string(px), std::to_string(py), "click", "1"}));
}

void WindowFixture::clickDesign(float dx, float dy)
{
    // Design y grows upward, window y downward: design y 600 is pixel row 680.
    click(static_cast<int>(dx), 1280 - static_cast<int>(dy));
}

void WindowFixture::key(const std::string& name)
{
    // Keys go to whichever window has the focus, so wait for it.
    ASSERT_TRUE(xdotool(display->name(), {"windowfocus", "--sync", std::to_string(window)}));
    ASSERT_TRUE(xdotool(display->name(), {"key", name}));
}

void WindowFixture::typeKeys(const std::string& keys)
{
    ASSERT_TRUE(xdotool(display->name(), {"windowfocus", "--sync", std::to_string(window)}));
    ASSERT_TRUE(xdotool(display->name(), {"type", "--delay", "20", keys}));
}

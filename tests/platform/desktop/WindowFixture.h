#pragma once

#include "WindowGame.h"
#include "XDisplay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A virtual X display with the game in its window on it, and the real mouse
// and keyboard of xdotool. The screen is big enough for the whole 720 x 1280
// frame at one pixel per design unit, so a design point is a window pixel.
class WindowFixture : public ::testing::Test {
protected:
    static constexpr int kScreenWidth = 900;
    static constexpr int kScreenHeight = 1400;

    // Skips the test where Xvfb or xdotool is missing.
    void SetUp() override;
    void TearDown() override;

    // Starts the game with `args` and waits for its window; a fatal failure when it does not come.
    void openWindow(const std::vector<std::string>& args);

    // A click of the real mouse at a point of the window, in window pixels.
    void click(int px, int py);
    // The same at a design point, while the window shows the frame at one pixel per unit.
    void clickDesign(float dx, float dy);
    // One key by its X name ("Return", "shift+space"), to the focused window.
    void key(const std::string& name);
    // Typed as the keyboard would, one key after another.
    void typeKeys(const std::string& keys);

    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<XClient> x;
    std::unique_ptr<WindowGame> game;
    unsigned long window = 0;
};

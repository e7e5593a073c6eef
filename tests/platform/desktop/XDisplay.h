#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the window test needs of X: a virtual display of its own, a look at
// the windows on it and their pixels, and the real input events of xdotool.

// The first of the tools the window test runs that is not installed, or nothing.
std::optional<std::string> missingXTool();

// Xvfb on a display number it picks itself; stopped with the object.
class VirtualDisplay {
public:
    VirtualDisplay(int width, int height);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool running() const { return !m_name.empty(); }
    // ":N", for DISPLAY.
    const std::string& name() const { return m_name; }

private:
    int m_pid = -1;
    std::string m_name;
};

struct XRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Pixels read from the screen, rows from the top, bytes R, G, B, A (A = 255).
struct ScreenPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// One Xlib connection to the display.
class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool connected() const { return m_display != nullptr; }
    // A top-level window with this title, once it is mapped; 0 after `timeoutSeconds`.
    unsigned long waitForWindow(const std::string& title, double timeoutSeconds);
    // Where the window is on the screen.
    XRect geometry(unsigned long window);
    // The screen's pixels inside `rect`.
    ScreenPixels capture(const XRect& rect);
    // What a window manager's close button sends.
    void requestClose(unsigned long window);

private:
    struct _XDisplay* m_display = nullptr;
};

// Runs xdotool with `args` on `display`; true when it succeeded.
bool xdotool(const std::string& display, const std::vector<std::string>& args);

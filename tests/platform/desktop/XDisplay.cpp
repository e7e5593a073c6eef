/*
 * Starts a private Xvfb server, finds and reads windows on it through Xlib, and sends real input
 * by running xdotool as a child process. A VirtualDisplay comes first, since its name is the
 * display that XClient and xdotool() connect to. waitForWindow then yields the window id that
 * geometry and requestClose take, and the rectangle from geometry, in screen coordinates, is what
 * capture reads. The window calls use the connection without testing it, so connected() has to be
 * true before them.
 */
#include "XDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

bool onPath(const std::string& tool)
{
    // Without PATH the two usual system directories are searched.
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        // find gives npos for the last entry, and min turns that into the string's end. For
        // "/usr/bin:/bin" (13 characters) the entries end at 8 and 13, and start then becomes 14,
        // which ends the loop.
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + tool;
        if (::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Runs `args` to its end with DISPLAY set; its exit status, or -1.
int runWithDisplay(const std::string& display, const std::vector<std::string>& args)
{
    // DISPLAY is set in the child only, so the test process keeps its own environment.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DISPLAY", display.c_str(), 1);
        // The pointers refer to the strings in args, which live until exec replaces the child;
        // execvp also needs the closing null pointer.
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    // A child ended by a signal has no exit status and counts as -1; 127 means that the program
    // could not be started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

std::optional<std::string> missingXTool()
{
    for (const char* tool : {"Xvfb", "xdotool"})
        if (!onPath(tool))
            return std::string(tool);
    return std::nullopt;
}

// When the pipe, the fork or the server fails, m_name stays empty and running() is false; the
// constructor throws nothing for it.
VirtualDisplay::VirtualDisplay(int width, int height)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(fds[0]);
        // The write end stays open across exec, so its number, passed as text, is still valid
        // inside the server.
        const std::string fd = std::to_string(fds[1]);
        // -displayfd: the server picks a free display number and writes it here.
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                 "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent has closed its write end, so a server that dies early makes read return 0 and
    // ends the loop at once. The ten seconds are the longest wait for each next byte, not for the
    // whole number.
    std::string number;
    pollfd readable{fds[0], POLLIN, 0};
    while (::poll(&readable, 1, 10000) > 0) {
        char c = 0;
        if (::read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        // The digits come before a newline: '9', '9', '\n' make ":99".
        number += c;
    }
    ::close(fds[0]);
    if (!number.empty())
        m_name = ":" + number;
}

VirtualDisplay::~VirtualDisplay()
{
    // This guard matters: kill with -1 would signal every process the user may signal. The wait
    // after SIGTERM keeps the server from staying behind as a zombie.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
}

XClient::XClient(const std::string& display)
    : m_display(XOpenDisplay(display.c_str()))
{
}

XClient::~XClient()
{
    if (m_display)
        XCloseDisplay(m_display);
}

unsigned long XClient::waitForWindow(const std::string& title, double timeoutSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count)) {
            // Only direct children of the root are searched, so a window that a window manager has
            // put inside a frame would not be found.
            for (unsigned i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                XWindowAttributes attributes;
                if (XFetchName(m_display, children[i], &name) && name) {
                    // A window can carry its title before it is mapped, so it counts only once it
                    // is viewable.
                    if (title == name && XGetWindowAttributes(m_display, children[i], &attributes)
                        && attributes.map_state == IsViewable)
                        found = children[i];
                    XFree(name);
                }
            }
            // Xlib allocated the list; the id kept in found is a plain number and outlives it.
            if (children)
                XFree(children);
        }
        if (found)
            return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

XRect XClient::geometry(unsigned long window)
{
    XWindowAttributes attributes;
    XGetWindowAttributes(m_display, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    // The position in the attributes is relative to the parent, so the window's own corner (0, 0)
    // is translated to the root instead.
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

ScreenPixels XClient::capture(const XRect& rect)
{
    ScreenPixels out;
    XImage* image =
        XGetImage(m_display, DefaultRootWindow(m_display), rect.x, rect.y, static_cast<unsigned>(rect.width),
                  static_cast<unsigned>(rect.height), AllPlanes, ZPixmap);
    // A failed read gives width 0 and no pixels, so callers must check the size before indexing.
    if (!image)
        return out;
    // Moves the mask down to bit 0 and scales the channel to 0..255. A five-bit mask 0xf800 is
    // shifted by 11 and becomes 31, so a full channel gives 31 * 255 / 31 = 255.
    auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<uint32_t>(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
    };
    out.width = rect.width;
    out.height = rect.height;
    out.pixels.resize(static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height));
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            out.pixels[static_cast<size_t>(y) * static_cast<size_t>(rect.width) + static_cast<size_t>(x)] =
                channel(pixel, image->red_mask) | channel(pixel, image->green_mask) << 8
                | channel(pixel, image->blue_mask) << 16 | 0xff000000u;
        }
    XDestroyImage(image);
    return out;
}

void XClient::requestClose(unsigned long window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // Format 32 means that the data is read as longs, with the protocol atom first and the
    // timestamp second.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &event);
    // XSendEvent only queues the request; without the flush it could stay in the client's buffer
    // while the test waits for the game to end.
    XFlush(m_display);
}

// Blocks until xdotool has ended.
bool xdotool(const std::string& display, const std::vector<std::string>& args)
{
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    return runWithDisplay(display, command) == 0;
}

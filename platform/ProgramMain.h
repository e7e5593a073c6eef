#pragma once

struct LaunchOptions;

// What `brightleaf` does without --headless: open the game in a window. The
// headless program leaves the window to a program of its own (see main.cpp),
// so that it loads none of the window's libraries.
using OpenWindow = int (*)(const LaunchOptions& options, char** argv);

// The whole program: the options, then the window through `openWindow`, or
// the headless game behind the driver or the demo. Returns the exit status.
int brightleafMain(int argc, char** argv, OpenWindow openWindow);

#pragma once

struct LaunchOptions;

// `brightleaf` in a window: the game with the host beside it, the host's own
// windows drawn over the game, sound through SDL_mixer, and the automation
// driver on the channel the options name. Returns the process's exit status:
// 0 when the window was closed or the game exited, 2 when no window can be
// opened or the driver's port cannot.
int runDesktopGame(const LaunchOptions& options);

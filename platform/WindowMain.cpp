// brightleaf-window: `brightleaf` with the window linked in. `brightleaf`
// without --headless runs this program in its place; run on its own it takes
// the same options, --headless included.
#include "platform/ProgramMain.h"
#include "platform/desktop/DesktopGame.h"

int main(int argc, char** argv)
{
    return brightleafMain(argc, argv, [](const LaunchOptions& options, char**) { return runDesktopGame(options); });
}

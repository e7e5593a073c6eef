// brightleaf: the game with the host standing in for the Java activity.
// Headless it runs on virtual time behind the automation driver or the
// scripted demo. This program links no window library (SDL, its audio and
// what they load): without --headless it becomes `brightleaf-window`, the
// same game with the window, built beside it, with the same arguments.
#include "platform/LaunchOptions.h"
#include "platform/ProgramMain.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

// The window program next to this one, found through the running executable
// rather than the search path, so a build tree runs its own window.
std::string windowProgramPath()
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return {};
    std::string path(self, static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    return path.substr(0, slash + 1) + "brightleaf-window";
}

int execWindowProgram(const LaunchOptions&, char** argv)
{
    const std::string window = windowProgramPath();
    if (!window.empty())
        ::execv(window.c_str(), argv);
    std::fprintf(stderr, "brightleaf: cannot open the window (%s: %s); --headless runs without one\n",
                 window.empty() ? "brightleaf-window" : window.c_str(), std::strerror(errno));
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    return brightleafMain(argc, argv, execWindowProgram);
}

#pragma once

#include <string>

class Driver;

// The scripted demo: plays through the screens the game has, through the
// driver as any black-box client would, and writes one screenshot per screen
// into `directory`. Returns the process exit status.
int runDemo(Driver& driver, const std::string& directory);

// The demo's own data dir: made fresh under the system's temporary folder,
// so that the demo plays as a new member and spends nothing of the player's,
// and removed with all it holds when this goes. Empty when none could be made.
class DemoDataDir {
public:
    DemoDataDir();
    ~DemoDataDir();
    DemoDataDir(const DemoDataDir&) = delete;
    DemoDataDir& operator=(const DemoDataDir&) = delete;

    // Ends with "/".
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

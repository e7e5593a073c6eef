#pragma once

#include <string>

// The start notices of `Sp_Start`. The three flags only ever turn on within a
// run: a retried start-up that says 0 leaves them as they were.
class StartInfo {
public:
    StartInfo() = delete;

    static bool IsShow;             // show the notice popup
    static std::string NoticeText;
    static bool IsUpdate;           // show the update popup
    static int AppVersion;
    static bool IsMTShow;           // show the recommended-app popup
};

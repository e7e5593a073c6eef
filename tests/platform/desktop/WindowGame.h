#pragma once

#include "support/LineReader.h"

#include <json/value.h>

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

// `brightleaf --driver tcp:0 ARGS` in a window on an X display, with a driver
// connection to it. The window runs in real time, so `waitFor` waits real
// seconds.
class WindowGame {
public:
    WindowGame(const std::string& display, const std::vector<std::string>& args);
    ~WindowGame();
    WindowGame(const WindowGame&) = delete;
    WindowGame& operator=(const WindowGame&) = delete;

    bool connected() const { return m_socket >= 0; }
    // A fresh directory of the game's own; its data dir is "data/" inside it.
    const std::filesystem::path& dir() const { return m_dir; }
    // What the game wrote on standard error, for a failure message.
    std::string log() const;

    // One request (the command and its arguments) and its answer; null when the connection failed.
    Json::Value send(const std::string& cmd, Json::Value request = Json::Value(Json::objectValue));
    // `waitFor` with the condition; true when it held within `timeoutSeconds`.
    bool waitFor(const Json::Value& condition, double timeoutSeconds);

    // The exit status once the process ended, or -1 after `timeoutSeconds`.
    int waitForExit(double timeoutSeconds);

private:
    static constexpr int kRunning = -2;

    int waitForPort();
    void connectTo(int port);
    std::string readLine();

    std::filesystem::path m_dir;
    pid_t m_pid = -1;
    int m_status = kRunning;
    int m_socket = -1;
    int m_nextId = 1;
    LineReader m_answers;
};

#pragma once

#include "support/TestProcess.h"

#include <memory>
#include <string>

// The dev stack (game server and both realtime addresses) for one test or
// benchmark: `node server/src/index.js` on 127.0.0.1 with free ports and a
// fresh data directory. It stops when its standard input (a pipe the test
// holds) closes, so it goes with the test however the test ends; destroying
// it stops it and removes its data.
class DevStack {
public:
    // `settingsJson`, when not empty, is written to a settings file the stack
    // reads instead of its defaults.
    explicit DevStack(const std::string& settingsJson = {});
    ~DevStack();
    DevStack(const DevStack&) = delete;
    DevStack& operator=(const DevStack&) = delete;

    // True once the stack printed its `listening` line.
    bool started() const { return m_httpPort > 0; }
    // What it wrote on standard error so far, for a failure message.
    std::string log() const;

    int httpPort() const { return m_httpPort; }
    // "http://127.0.0.1:N/", the game server's base URL.
    std::string baseUrl() const;
    // "http://127.0.0.1:N", realtime addresses A and B.
    std::string realtimeA() const;
    std::string realtimeB() const;
    const std::string& dataDir() const { return m_dataDir; }
    // The server's process id while it runs, -1 after stop().
    pid_t pid() const { return m_process ? m_process->pid() : -1; }

    // Stops it now and waits until the whole stack has exited (it takes the
    // dev stack a second or two to close its servers).
    void stop();
    // Stops it if it runs and starts it again on the same ports and the same
    // database, as a server coming back after an outage. True once it listens.
    bool restart();

    static std::string serverDir();

private:
    void launch(int httpPort, int realtimeAPort, int realtimeBPort);

    std::string m_dataDir;
    std::string m_settingsPath;
    std::unique_ptr<TestProcess> m_process;
    int m_httpPort = 0;
    int m_realtimeAPort = 0;
    int m_realtimeBPort = 0;
};

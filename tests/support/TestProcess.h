#pragma once

#include "support/LineReader.h"

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// A helper process of an integration test (a Node server or peer), in a
// process group of its own so that stopping it reaches whatever it started.
// It also gets SIGTERM when the test process dies, and its standard input is
// a pipe we hold, which ends with us (the dev stack's --stop-on-stdin-close
// watches it): either way a crashed test leaves nothing behind.
class TestProcess {
public:
    // Runs `argv` (looked up on PATH); standard error goes to `stderrPath`
    // when given, else it is inherited.
    explicit TestProcess(const std::vector<std::string>& argv, const std::string& stderrPath = {});
    ~TestProcess();
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

    bool started() const { return m_pid > 0; }
    // Its process id, also the id of its group; -1 once stopped.
    pid_t pid() const { return m_pid; }

    // Sends a signal to the process itself (SIGSTOP freezes a server in a test).
    void signal(int signalNumber);

    // Writes `line` and a newline to its standard input (a scripted peer's
    // commands). False once the input is closed or the process is gone.
    bool writeLine(const std::string& line);

    // The next line of standard output, without its newline; nothing once
    // the time is up or the output ended.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Reads lines until one starts with `prefix`, and returns it.
    std::optional<std::string> waitForLine(const std::string& prefix, std::chrono::milliseconds timeout);

    // Closes its standard input, sends SIGTERM to the group unless it ended
    // by itself at once, then SIGKILL to the group once `grace` has passed.
    // Returns the exit status of the process, or -1 when it did not exit by
    // itself.
    int stop(std::chrono::milliseconds grace = std::chrono::seconds(8));

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    LineReader m_output;
};

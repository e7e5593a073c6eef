#pragma once

#include "support/LineReader.h"

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// A helper process of an integration test (a Node server or peer), in a
// process group of its own so that stopping it reaches whatever it started
// (npm runs node as its child). It also gets SIGTERM when the test process
// dies, and its standard input is a pipe we hold, which ends with us: either
// way a crashed test leaves nothing behind.
class TestProcess {
public:
    // Runs `argv` (looked up on PATH); standard error goes to `stderrPath`
    // when given, else it is inherited.
    explicit TestProcess(const std::vector<std::string>& argv, const std::string& stderrPath = {});
    ~TestProcess();
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

    bool started() const { return m_pid > 0; }

    // Sends a signal to the process itself (SIGSTOP freezes a server in a test).
    void signal(int signalNumber);

    // The next line of standard output, without its newline; nothing once
    // the time is up or the output ended.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Reads lines until one starts with `prefix`, and returns it.
    std::optional<std::string> waitForLine(const std::string& prefix, std::chrono::milliseconds timeout);

    // Closes its standard input, sends SIGTERM, then SIGKILL to the group once
    // `grace` has passed. Returns the exit status of the process, or -1 when
    // it did not exit by itself.
    int stop(std::chrono::milliseconds grace = std::chrono::seconds(8));

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    LineReader m_output;
};

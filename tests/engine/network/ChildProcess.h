#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace nettest {

// A helper process for integration tests (a Node peer). Its standard input
// is a pipe held by us, so the child sees end-of-file and stops when the test
// process dies; the destructor kills it and reaps it.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

    // The next line of standard output, without its newline.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Reads lines until one starts with `prefix`; returns it.
    std::optional<std::string> waitForLine(const std::string& prefix, std::chrono::milliseconds timeout);

    void signal(int signalNumber);
    // Closes its standard input and waits for it to end; kills it if it
    // has not ended after `grace`. Returns its exit status (or -1).
    int stop(std::chrono::milliseconds grace = std::chrono::milliseconds(3000));

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    std::string m_buffered;
};

// `node peers/<script> args...` with a free port printed as "listening N".
struct NodePeer {
    explicit NodePeer(const std::string& script, const std::vector<std::string>& args = {});
    ChildProcess process;
    int port = 0;
};

std::string peerScript(const std::string& name);

} // namespace nettest

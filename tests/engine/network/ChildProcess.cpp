/*
 * Runs a helper program with its stdin and stdout on pipes, so that a test can wait for lines it
 * prints, signal it and end it. Output is collected in m_buffered and handed out line by line
 * under a deadline. NodePeer builds on this: it starts a node script and learns its port from the
 * line the script prints.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nettest {

ChildProcess::ChildProcess(const std::vector<std::string>& argv)
{
    int in[2];
    int out[2];
    // Close-on-exec keeps these descriptors out of other children. A stray copy of the write end
    // would keep this child's stdin open after stop closes it. The copies made by dup2 do not
    // inherit the flag.
    if (pipe2(in, O_CLOEXEC) != 0)
        return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    m_pid = fork();
    if (m_pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        execvp(args[0], args.data());
        // Reached only if execvp fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // Without closing the child's ends here, reading would not see end of file when the child
    // exits.
    close(in[0]);
    close(out[1]);
    m_stdin = in[1];
    m_stdout = out[0];
}

ChildProcess::~ChildProcess()
{
    stop(std::chrono::milliseconds(0));
    if (m_stdout >= 0)
        close(m_stdout);
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The buffer is searched before the clock is checked, so a line already received is
        // returned even with no time left. One read may bring several lines, and the rest wait for
        // later calls.
        const size_t newline = m_buffered.find('\n');
        if (newline != std::string::npos) {
            std::string line = m_buffered.substr(0, newline);
            m_buffered.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (m_stdout < 0 || left.count() <= 0)
            return std::nullopt;
        pollfd descriptor { m_stdout, POLLIN, 0 };
        // A timeout or an interrupted poll goes round again, where the deadline decides.
        if (poll(&descriptor, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char chunk[4096];
        const ssize_t got = read(m_stdout, chunk, sizeof chunk);
        if (got <= 0)
            return std::nullopt;
        m_buffered.append(chunk, static_cast<size_t>(got));
    }
}

// Lines without the prefix are consumed and lost to later calls. The timeout covers the whole
// wait, not each line.
std::optional<std::string> ChildProcess::waitForLine(const std::string& prefix, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        auto line = readLine(left);
        if (!line)
            return std::nullopt;
        if (line->rfind(prefix, 0) == 0)
            return line;
    }
}

void ChildProcess::signal(int signalNumber)
{
    // The guard matters: kill with pid 0 or -1 would signal a whole group of processes.
    if (m_pid > 0)
        kill(m_pid, signalNumber);
}

int ChildProcess::stop(std::chrono::milliseconds grace)
{
    if (m_pid <= 0)
        return -1;
    // End of file on stdin asks the child to finish by itself; SIGKILL follows once the grace has
    // run out. The destructor's grace of 0 gives it almost no time.
    if (m_stdin >= 0) {
        close(m_stdin);
        m_stdin = -1;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        usleep(10000);
    }
    // Makes a second stop return -1 at once and keeps signal away from a process id the system may
    // reuse.
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string peerScript(const std::string& name)
{
    return std::string(BL_NETWORK_PEERS_DIR) + "/" + name;
}

namespace {
std::vector<std::string> nodeCommand(const std::string& script, const std::vector<std::string>& args)
{
    std::vector<std::string> argv { "node", peerScript(script) };
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}
} // namespace

NodePeer::NodePeer(const std::string& script, const std::vector<std::string>& args)
    : process(nodeCommand(script, args))
{
    // The prefix is 10 characters long, so "listening 8080" gives port 8080.
    if (auto line = process.waitForLine("listening ", std::chrono::seconds(20)))
        port = std::stoi(line->substr(10));
}

} // namespace nettest

/*
 * Starts a child process with pipes on its standard input and output, talks to it line by line and
 * takes it down with its whole process group. The constructor leaves the process id at -1 when a
 * pipe or the fork fails, and the other methods test that id or the input descriptor before using
 * them. Stopping goes from mild to hard: end of input, SIGTERM, then SIGKILL, and the child is
 * reaped on the way.
 */
#include "support/TestProcess.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

TestProcess::TestProcess(const std::vector<std::string>& argv, const std::string& stderrPath)
{
    int in[2];
    int out[2];
    // Close-on-exec keeps these ends out of other children; a sibling holding a copy of the write
    // end would keep this child from seeing its input end.
    if (argv.empty() || pipe2(in, O_CLOEXEC) != 0)
        return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    // Built before the fork, because the child of a threaded process should not allocate memory
    // before exec. The pointers borrow from `argv`.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const pid_t parent = getpid();

    m_pid = fork();
    if (m_pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no death signal would come; a changed
        // parent id gives that away.
        if (getppid() != parent)
            _exit(127);
        // The copies made by dup2 do not carry close-on-exec, so they survive the exec while the
        // originals close.
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        if (!stderrPath.empty()) {
            const int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (err >= 0)
                dup2(err, STDERR_FILENO);
        }
        execvp(args[0], args.data());
        // Reached only when exec failed. _exit skips the exit handlers and buffered output
        // inherited from the test process.
        _exit(127);
    }
    // While the parent held its own copy of the child's output end, reading would never see the
    // end of output.
    close(in[0]);
    close(out[1]);
    if (m_pid < 0) {
        close(in[1]);
        close(out[0]);
        return;
    }
    m_stdin = in[1];
    // Also set here, so that a stop right after the fork finds the group.
    setpgid(m_pid, m_pid);
    m_stdout = out[0];
    m_output.setDescriptor(m_stdout);
}

TestProcess::~TestProcess()
{
    stop(std::chrono::seconds(2));
    if (m_stdout >= 0)
        close(m_stdout);
}

bool TestProcess::writeLine(const std::string& line)
{
    if (m_stdin < 0)
        return false;
    // A peer that has gone must fail the write, not end the test process.
    static const bool pipeSignalIgnored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)pipeSignalIgnored;
    const std::string bytes = line + "\n";
    size_t written = 0;
    while (written < bytes.size()) {
        // A pipe may take only part of the bytes, so the loop goes on from where the last write
        // ended.
        const ssize_t n = write(m_stdin, bytes.data() + written, bytes.size() - written);
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

std::optional<std::string> TestProcess::readLine(std::chrono::milliseconds timeout)
{
    return m_output.readLine(timeout);
}

std::optional<std::string> TestProcess::waitForLine(const std::string& prefix, std::chrono::milliseconds timeout)
{
    // Fixed once, so skipped lines use up the same time: after 300 ms of a 1000 ms timeout, 700 ms
    // are left.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        auto line = readLine(left);
        if (!line)
            return std::nullopt;
        if (line->rfind(prefix, 0) == 0)
            return line;
    }
}

void TestProcess::signal(int signalNumber)
{
    // With an id of -1, kill would signal every process it is allowed to reach.
    if (m_pid > 0)
        kill(m_pid, signalNumber);
}

int TestProcess::stop(std::chrono::milliseconds grace)
{
    if (m_stdin >= 0) {
        close(m_stdin);
        m_stdin = -1;
    }
    // A second stop ends here, as when the destructor follows an explicit one.
    if (m_pid <= 0)
        return -1;
    int status = 0;
    bool exited = false;
    const auto deadline = std::chrono::steady_clock::now() + grace;
    // A peer that stops at the end of its input gets a moment to do so with
    // its own exit status.
    const auto inputEnded = std::chrono::steady_clock::now() + std::min(grace, std::chrono::milliseconds(250));
    while (std::chrono::steady_clock::now() < inputEnded) {
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            exited = true;
            break;
        }
        if (done < 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A negative id addresses the whole group.
    if (!exited)
        kill(-m_pid, SIGTERM);
    while (!exited) {
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid)
            exited = true;
        else if (done < 0 || std::chrono::steady_clock::now() >= deadline)
            break;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // What the leader started may still be closing; give it the rest of the grace.
    while (kill(-m_pid, 0) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(-m_pid, SIGKILL);
    // Reaps the killed leader so that no zombie stays. `exited` remains false, so the result is
    // -1.
    if (!exited)
        waitpid(m_pid, &status, 0);
    m_pid = -1;
    // A peer that handles SIGTERM and exits with 3 gives 3; one that the signal itself ended gives
    // -1.
    return exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The dev stack a test starts goes with the test process, however that ends:
// a killed test must not leave a server holding ports and pipes (which once
// kept a whole `make test` from ever finishing).

#include "support/DevStack.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Gone, or a zombie not yet reaped by whoever inherited it: either way it no
// longer runs nor holds anything open.
bool processGone(pid_t pid)
{
    if (kill(pid, 0) != 0)
        return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t afterName = text.rfind(')');
    return afterName != std::string::npos && text.compare(afterName, 3, ") Z") == 0;
}

bool refusesConnections(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool refused = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0;
    close(fd);
    return refused;
}

// One line from `fd` within `timeout`, without its newline.
std::string readLine(int fd, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string line;
    char c = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd descriptor{fd, POLLIN, 0};
        if (poll(&descriptor, 1, 100) <= 0)
            continue;
        if (read(fd, &c, 1) != 1 || c == '\n')
            return line;
        line += c;
    }
    return line;
}

// A starter process that brings up a dev stack, says "pid port dir" and waits to be killed.
pid_t startStarter(int reportFd)
{
    const pid_t starter = fork();
    if (starter != 0)
        return starter;
    DevStack stack;
    std::ostringstream report;
    report << stack.pid() << ' ' << stack.httpPort() << ' ' << stack.dataDir() << '\n';
    const std::string text = report.str();
    if (write(reportFd, text.data(), text.size()) < 0)
        _exit(1);
    for (;;)
        pause();
}

} // namespace

TEST(DevStackTest, GoesWhenTheTestProcessThatStartedItIsKilled)
{
    int report[2];
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    const pid_t starter = startStarter(report[1]);
    close(report[1]);
    ASSERT_GT(starter, 0);
    std::istringstream line(readLine(report[0], 40s));
    close(report[0]);
    pid_t server = -1;
    int port = 0;
    std::string dataDir;
    line >> server >> port >> dataDir;

    kill(starter, SIGKILL);
    waitpid(starter, nullptr, 0);
    ASSERT_GT(server, 0) << "the starter's dev stack did not come up";
    ASSERT_GT(port, 0);

    // It closes cleanly or, past its own 5 s grace, exits regardless.
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (!processGone(server) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    const bool gone = processGone(server);
    if (!gone)
        kill(-server, SIGKILL);
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
    EXPECT_TRUE(gone) << "the dev stack outlived its starter";
    EXPECT_TRUE(refusesConnections(port));
}

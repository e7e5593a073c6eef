/*
 * Runs the game as a child process and talks to it over a loopback socket, with one line of JSON
 * for each request and one for its answer. The constructor starts the child with its standard
 * error in a file, polls that file for the port the game announces, and connects. Commands,
 * waitFor included, pass through send, which blocks until the answer line comes or the wait for it
 * runs out. The exit status is kept once the child has been reaped, since a process can be reaped
 * only once.
 */
#include "WindowGame.h"

#include <json/json.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <regex>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

WindowGame::WindowGame(const std::string& display, const std::vector<std::string>& args)
{
    // Process id and clock count keep the directories of parallel runs and of several games in one
    // run apart.
    m_dir = fs::temp_directory_path()
        / ("window-test-" + std::to_string(::getpid()) + "-" + std::to_string(Clock::now().time_since_epoch().count()));
    fs::create_directories(m_dir);
    const std::string log = (m_dir / "stderr.txt").string();
    const std::string data = (m_dir / "data").string() + "/";
    // Port 0 leaves the choice to the system, so runs do not collide; the real port is read from
    // the log.
    std::vector<std::string> command{BRIGHTLEAF_PROGRAM, "--driver", "tcp:0", "--data-dir", data};
    command.insert(command.end(), args.begin(), args.end());
    m_pid = ::fork();
    if (m_pid == 0) {
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Drivers that SDL loads for the display and unloads at exit leave
        // a few hundred bytes behind whose stacks name no module, so no
        // suppression can match them: the window's child checks memory
        // errors, and the leak checks stay with the headless runs of the
        // same code.
        ::setenv("LSAN_OPTIONS", "suppressions=" BRIGHTLEAF_LSAN_SUPPRESSIONS ":detect_leaks=0", 1);
        // The file outlives the exec as standard error, which is where waitForPort and log read
        // it.
        std::FILE* err = std::freopen(log.c_str(), "w", stderr);
        (void)err;
        // The pointers refer to the strings in `command`, which must not change before the exec.
        std::vector<char*> argv;
        for (std::string& arg : command)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    const int port = waitForPort();
    if (port > 0)
        connectTo(port);
}

WindowGame::~WindowGame()
{
    if (m_socket >= 0)
        ::close(m_socket);
    // Only a child not yet reaped is killed: after waitForExit has collected it, the system may
    // give its id to another process.
    if (m_status == kRunning && m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    // With an error code, remove_all reports a failed removal instead of throwing out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(m_dir, ignored);
}

std::string WindowGame::log() const
{
    std::ifstream in(m_dir / "stderr.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Json::Value WindowGame::send(const std::string& cmd, Json::Value request)
{
    request["cmd"] = cmd;
    request["id"] = m_nextId++;
    Json::StreamWriterBuilder writer;
    // No indentation keeps the request on one line, as the line break marks its end.
    writer["indentation"] = "";
    const std::string line = Json::writeString(writer, request) + "\n";
    // MSG_NOSIGNAL turns a closed connection into an error here; a SIGPIPE would end the test
    // program.
    if (::send(m_socket, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
        return Json::Value();
    Json::Value answer;
    std::istringstream in(readLine());
    Json::CharReaderBuilder reader;
    std::string errors;
    Json::parseFromStream(reader, in, &answer, &errors);
    return answer;
}

// Keep the timeout below the 90 seconds readLine allows for an answer. A failed connection gives
// null, which reads as false.
bool WindowGame::waitFor(const Json::Value& condition, double timeoutSeconds)
{
    Json::Value request;
    request["until"] = condition;
    request["timeout"] = timeoutSeconds;
    return send("waitFor", request)["ok"].asBool();
}

int WindowGame::waitForExit(double timeoutSeconds)
{
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (m_status == kRunning && Clock::now() < deadline) {
        int status = 0;
        // A signal is reported the way shells do it, as 128 plus its number: SIGKILL, 9, gives
        // 137.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return m_status == kRunning ? -1 : m_status;
}

int WindowGame::waitForPort()
{
    const std::regex listening("driver listening tcp:([0-9]+)");
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        std::smatch match;
        const std::string content = log();
        if (std::regex_search(content, match, listening))
            return std::stoi(match[1]);
        if (waitForExit(0) != -1)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

void WindowGame::connectTo(int port)
{
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(m_socket);
        // Makes connected() false, which is how the caller learns that the start failed.
        m_socket = -1;
    }
    m_answers.setDescriptor(m_socket);
}

std::string WindowGame::readLine()
{
    // A slow first frame under the sanitizers can take a while.
    return m_answers.readLine(std::chrono::seconds(90)).value_or(std::string());
}

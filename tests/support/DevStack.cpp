/*
 * Runs the Node server as a child process, keeping its database, settings and log in one private
 * temporary directory. Construction launches it with every port given as 0, then reads the real
 * ports back from the line the server prints once it listens. Those three port members are the
 * shared state: the URLs are built from them, and a zero HTTP port means not started. restart()
 * passes them to launch() again, so it needs an earlier successful start.
 */
#include "support/DevStack.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace {

std::string freshDirectory()
{
    static std::atomic<int> counter{0};
    const auto path = std::filesystem::temp_directory_path()
        / ("bl-devstack-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // The process id and counter keep live stacks apart, but a process id can be reused, so
    // leftovers under the same name are cleared first.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path.string();
}

// Installing better-sqlite3 is not part of a start; a cold node still takes a moment.
constexpr std::chrono::seconds kStartTimeout{30};

} // namespace

std::string DevStack::serverDir()
{
    return BRIGHTLEAF_SERVER_DIR;
}

DevStack::DevStack(const std::string& settingsJson)
    : m_dataDir(freshDirectory())
{
    if (!settingsJson.empty()) {
        m_settingsPath = m_dataDir + "/settings.json";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // launch() starts the server.
        std::ofstream(m_settingsPath) << settingsJson;
    }
    launch(0, 0, 0);
}

bool DevStack::restart()
{
    stop();
    const int http = m_httpPort, realtimeA = m_realtimeAPort, realtimeB = m_realtimeBPort;
    // Copied first, then zeroed, because launch() sets the members only on a match: a failed
    // relaunch must not leave started() true from the previous run.
    m_httpPort = m_realtimeAPort = m_realtimeBPort = 0;
    if (http == 0)
        return false;
    launch(http, realtimeA, realtimeB);
    return started();
}

void DevStack::launch(int httpPort, int realtimeAPort, int realtimeBPort)
{
    std::vector<std::string> argv{"node",
                                  serverDir() + "/src/index.js",
                                  "--stop-on-stdin-close",
                                  "--host",
                                  "127.0.0.1",
                                  "--http-port",
                                  std::to_string(httpPort),
                                  "--realtime-a-port",
                                  std::to_string(realtimeAPort),
                                  "--realtime-b-port",
                                  std::to_string(realtimeBPort),
                                  "--data-dir",
                                  m_dataDir + "/db"};
    if (!m_settingsPath.empty()) {
        argv.push_back("--settings");
        argv.push_back(m_settingsPath);
    }
    // The log starts afresh with each run.
    m_process = std::make_unique<TestProcess>(argv, m_dataDir + "/stack.log");
    const auto line = m_process->waitForLine("listening ", kStartTimeout);
    if (!line)
        return;
    static const std::regex ports(R"(listening http=(\d+) realtime-a=(\d+) realtime-b=(\d+))");
    std::smatch match;
    // For example, "listening http=4001 realtime-a=4002 realtime-b=4003" sets 4001, 4002 and 4003;
    // a line of another shape leaves all three at 0.
    if (std::regex_search(*line, match, ports)) {
        m_httpPort = std::stoi(match[1]);
        m_realtimeAPort = std::stoi(match[2]);
        m_realtimeBPort = std::stoi(match[3]);
    }
}

DevStack::~DevStack()
{
    stop();
    // With an error code, a failed removal is ignored; a filesystem exception leaving the
    // destructor would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(m_dataDir, ignored);
}

void DevStack::stop()
{
    // Closing its input starts the server's clean stop; the wait covers the
    // second or two that takes.
    if (m_process)
        m_process->stop();
}

std::string DevStack::log() const
{
    std::ifstream in(m_dataDir + "/stack.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string DevStack::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_httpPort) + "/";
}

std::string DevStack::realtimeA() const
{
    return "http://127.0.0.1:" + std::to_string(m_realtimeAPort);
}

std::string DevStack::realtimeB() const
{
    return "http://127.0.0.1:" + std::to_string(m_realtimeBPort);
}

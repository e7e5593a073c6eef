#pragma once

#include "support/LineReader.h"

#include <json/value.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <sys/types.h>
#include <vector>

// Starts `brightleaf --headless --driver stdio` as a child process and talks
// to it one JSON line at a time, as every black-box test does.
// A request's or a condition's object from key and value pairs:
// `object({{"scene", 1001}, {"idle", true}})`.
inline Json::Value object(std::initializer_list<std::pair<const char*, Json::Value>> members)
{
    Json::Value out(Json::objectValue);
    for (const auto& [key, value] : members)
        out[key] = value;
    return out;
}

class DriverClient {
public:
    // `extraArgs` follow the headless driver options; the data directory is a
    // fresh temporary one unless given.
    explicit DriverClient(std::vector<std::string> extraArgs = {});
    ~DriverClient();
    DriverClient(const DriverClient&) = delete;
    DriverClient& operator=(const DriverClient&) = delete;

    // Sends one request (an object; "id" is added) and returns the answer.
    Json::Value sendRequest(Json::Value request);
    Json::Value send(const std::string& cmd, Json::Value arguments = Json::Value(Json::objectValue));
    // Sends a raw line, for malformed requests.
    Json::Value sendLine(const std::string& line);
    // `waitFor` with the condition; true when it held in time.
    bool waitFor(const Json::Value& condition, double timeoutSeconds = 10);

    // Waits for the process to end (up to `timeoutSeconds`) and returns its
    // exit status, or -1 if it had to be killed.
    int waitForExit(double timeoutSeconds = 10);
    const std::string& dataDir() const { return m_dataDir; }
    // The program's process id while it runs.
    pid_t pid() const { return m_pid; }

    static std::string programPath();

private:
    std::string readLine();

    pid_t m_pid = -1;
    int m_toChild = -1;
    int m_fromChild = -1;
    LineReader m_answers;
    std::string m_dataDir;
    bool m_ownsDataDir = false;
    int m_nextId = 1;
    int m_exitStatus = -2;
};

// Runs the program with `args` to its end; returns its exit status and what
// it wrote on standard error.
int runProgram(const std::vector<std::string>& args, std::string* standardError);

/*
 * Runs the brightleaf executable as a child process and trades single lines with it over two
 * pipes. The constructor settles the data directory, forks, and gives the reading end to
 * m_answers. send adds the command, sendRequest the id, and sendLine writes the line and then
 * blocks for the next one, so an answer is matched to its request by order alone. m_exitStatus
 * stays at -2 until waitForExit has collected the child, which tells the destructor whether a quit
 * is still due. runProgram is a separate one-shot path that captures standard error.
 */
#include "DriverClient.h"

#include <json/json.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef BRIGHTLEAF_PROGRAM
#error "BRIGHTLEAF_PROGRAM names the brightleaf executable"
#endif

namespace {

// A silent run: no answer within this long means the program hangs.
constexpr int kAnswerTimeoutMs = 60000;

std::string freshDataDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "brightleaf-e2e-XXXXXX").string();
    // mkdtemp creates the directory and overwrites the six X characters in place, so `pattern`
    // holds the real path afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary data dir");
    return pattern + "/";
}

// The pointers lead into the strings of `args`, which must outlive the result unchanged. execv
// finds the end of the list by the closing null.
std::vector<char*> argvOf(std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

// A child ended by a signal has no exit status and gives -1, as a killed one does in waitForExit.
int statusOf(int raw)
{
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

} // namespace

std::string DriverClient::programPath()
{
    return BRIGHTLEAF_PROGRAM;
}

DriverClient::DriverClient(std::vector<std::string> extraArgs)
{
    bool dataDirGiven = false;
    // Stopping one short leaves room for the value after the option and also copes with an empty
    // list. If the option is repeated, the last value is kept.
    for (size_t i = 0; i + 1 < extraArgs.size(); ++i)
        if (extraArgs[i] == "--data-dir") {
            dataDirGiven = true;
            m_dataDir = extraArgs[i + 1];
        }
    if (!dataDirGiven) {
        m_dataDir = freshDataDir();
        m_ownsDataDir = true;
    }

    std::vector<std::string> args{programPath(), "--headless", "--driver", "stdio"};
    if (!dataDirGiven) {
        args.push_back("--data-dir");
        args.push_back(m_dataDir);
    }
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());

    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::close(in[0]);
        ::close(in[1]);
        ::close(out[0]);
        ::close(out[1]);
        // execv returns only on failure; _exit then ends the child without running the exit
        // handlers copied from the test process.
        auto argv = argvOf(args);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    m_toChild = in[1];
    m_fromChild = out[0];
    m_answers.setDescriptor(m_fromChild);
}

DriverClient::~DriverClient()
{
    if (m_exitStatus == -2 && m_pid > 0) {
        const std::string quit = "{\"cmd\":\"quit\"}\n";
        [[maybe_unused]] auto written = ::write(m_toChild, quit.data(), quit.size());
        waitForExit(20);
    }
    if (m_toChild >= 0)
        ::close(m_toChild);
    if (m_fromChild >= 0)
        ::close(m_fromChild);
    // The directory goes last, after the child has ended, and only if it was made here. The error
    // code overload keeps a failed removal from throwing out of the destructor.
    if (m_ownsDataDir) {
        std::error_code ignored;
        std::filesystem::remove_all(m_dataDir, ignored);
    }
}

Json::Value DriverClient::sendRequest(Json::Value request)
{
    request["id"] = m_nextId++;
    Json::StreamWriterBuilder writer;
    // Without indentation the writer puts the whole request on one line, which the line-based
    // exchange depends on.
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return sendLine(Json::writeString(writer, request));
}

Json::Value DriverClient::send(const std::string& cmd, Json::Value arguments)
{
    arguments["cmd"] = cmd;
    return sendRequest(arguments);
}

Json::Value DriverClient::sendLine(const std::string& line)
{
    const std::string data = line + "\n";
    size_t sent = 0;
    // A pipe may take just part of a long request, so writing resumes at `sent` until the newline
    // is out.
    while (sent < data.size()) {
        const ssize_t n = ::write(m_toChild, data.data() + sent, data.size() - sent);
        if (n <= 0)
            throw std::runtime_error("the program is gone");
        sent += static_cast<size_t>(n);
    }
    const std::string answer = readLine();
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(answer.data(), answer.data() + answer.size(), &value, &errors))
        throw std::runtime_error("not a JSON answer: " + answer);
    return value;
}

bool DriverClient::waitFor(const Json::Value& condition, double timeoutSeconds)
{
    Json::Value request(Json::objectValue);
    request["until"] = condition;
    request["timeout"] = timeoutSeconds;
    return send("waitFor", request)["ok"].asBool();
}

std::string DriverClient::readLine()
{
    auto line = m_answers.readLine(std::chrono::milliseconds(kAnswerTimeoutMs));
    if (!line)
        throw std::runtime_error("no answer from the program (none in time, or it closed its output)");
    return *line;
}

int DriverClient::waitForExit(double timeoutSeconds)
{
    // A collected process id cannot be waited for again, so later calls return the stored status.
    if (m_exitStatus != -2)
        return m_exitStatus;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    int raw = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(m_pid, &raw, WNOHANG) == m_pid)
            return m_exitStatus = statusOf(raw);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, &raw, 0);
    return m_exitStatus = -1;
}

int runProgram(const std::vector<std::string>& args, std::string* standardError)
{
    int err[2];
    if (::pipe(err) != 0)
        return -1;
    std::vector<std::string> all{DriverClient::programPath()};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(err[1], STDERR_FILENO);
        ::close(err[0]);
        ::close(err[1]);
        auto argv = argvOf(all);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(err[1]);
    // Reading to end of file comes before waitpid: a child blocked on a full pipe would not exit.
    // End of file needs the parent's own write end closed first.
    std::string text;
    char chunk[4096];
    ssize_t got;
    while ((got = ::read(err[0], chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<size_t>(got));
    ::close(err[0]);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    if (standardError)
        *standardError = text;
    return statusOf(raw);
}

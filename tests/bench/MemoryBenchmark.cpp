// The game's peak resident memory over runs that visit the screens a player
// meets: the scripted demo (start popups, main menu, stage map, a question,
// the hint and answer purchases, a stage result) and a multiplayer road
// through the driver (the nickname box, the waiting room with a chat line,
// random matching filled by bots, the race and its podium). Each run is
// the real headless program against the real dev stack; the ceiling is
// checked here, and a run over it makes the benchmark fail.
#include "platform/DriverClient.h"
#include "support/DevStack.h"

#include <json/json.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr double kCeilingMiB = 48;
constexpr double kStartUpTimeout = 60;
constexpr double kScreenTimeout = 20;
// No start popups (the demo run has them), and bots that fill a match at once
// and win each question quickly, so that the race reaches its podium soon.
constexpr const char* kMultiSettings = R"({"start": {"IsShow": 0, "IsMTShow": 0, "NoticeText": ""},
    "realtime": {"matchWaitSeconds": 60, "clientRevealSeconds": 0,
        "bots": {"enabled": true, "fillAfterSeconds": 0.5, "accuracy": 1,
                 "answerDelayMinSeconds": 0.2, "answerDelayMaxSeconds": 0.3}}})";
constexpr double kRaceTimeout = 90;

bool g_overCeiling = false;

// The peak resident set of a running process, from the kernel's high-water mark.
double peakResidentMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

// Runs the program to its end and returns its peak resident set, or -1 when
// it could not run or did not end well.
double runToEnd(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // KiB on Linux
}

double demoPeakMiB()
{
    DevStack stack;
    if (!stack.started())
        return -1;
    const auto shots = std::filesystem::temp_directory_path() / ("bl-memory-demo-" + std::to_string(::getpid()));
    const double peak =
        runToEnd({DriverClient::programPath(), "--headless", "--demo", shots.string(), "--server", stack.baseUrl(),
                  "--realtime-a", stack.realtimeA(), "--realtime-b", stack.realtimeB()});
    std::error_code ignored;
    std::filesystem::remove_all(shots, ignored);
    return peak;
}

bool tap(DriverClient& game, const Json::Value& selector)
{
    return game.send("tap", object({{"selector", selector}}))["ok"].asBool();
}

bool typeInto(DriverClient& game, const char* editBoxImage, const std::string& text, const char* endAction)
{
    return tap(game, object({{"type", "EditBox"}, {"image", editBoxImage}}))
        && game.send("type", object({{"text", text}}))["ok"].asBool()
        && game.send("editEnd", object({{"action", endAction}}))["ok"].asBool();
}

// The peak, or -1 with `failedStep` saying which step did not come off.
double multiplayerPeakMiB(std::string& failedStep)
{
    DevStack stack(kMultiSettings);
    if (!stack.started()) {
        failedStep = "the dev stack did not start";
        return -1;
    }
    DriverClient game({"--server", stack.baseUrl(), "--realtime-a", stack.realtimeA(), "--realtime-b",
                       stack.realtimeB(), "--member-id", "bench-memory-" + std::to_string(::getpid())});
    const auto textShown = [](const std::string& text) { return object({{"node", object({{"text", text}})}}); };
    const std::vector<std::pair<const char*, std::function<bool()>>> steps =
        {
            {"the main menu",
             [&] {
        return game.waitFor(object({{"scene", 1001}, {"screen", 1001}}), kStartUpTimeout);
             }},
            {"the nickname box",
             [&] {
        return tap(game, object({{"image", "images/main/main_start_btn2_n.png"}}))
            && game.waitFor(object({{"screen", 1002}}), kScreenTimeout);
             }},
                                                                     {"the waiting room",
                                                                      [&] {
        return typeInto(game, "images/main/main_login_nickname_bg.png", "메모리측정", "done")
            && tap(game, object({{"image", "images/main/main_login_btn_n.png"}}))
            && game.waitFor(object({{"scene", 6001}, {"screen", 6001}}), kScreenTimeout)
            && game.waitFor(textShown("[입장] [메모리측정]님께서 입장하였습니다"), kScreenTimeout);
                                                                      }},
        {"a chat line",
         [&] {
        return typeInto(game, "images/multi/multi_editbox_bg.png", "안녕하세요", "return")
            && game.waitFor(textShown("메모리측정 : 안녕하세요"), kScreenTimeout);
         }},
        {"a match filled by bots",
         [&] {
        return tap(game, object({{"image", "images/multi/multi_wait_start_n.png"}}))
            && game.waitFor(object({{"screen", 6006}}), kScreenTimeout);
         }},
        {"the race",
         [&] {
        return game.waitFor(object({{"scene", 7001}}), kScreenTimeout);
         }},
        {"the podium",
         [&] {
        return game.waitFor(object({{"screen", 7005}}), kRaceTimeout);
         }},
        };
    for (const auto& [name, step] : steps) {
        if (!step()) {
            failedStep = std::string("the multiplayer road stopped before ") + name;
            return -1;
        }
    }
    const double peak = peakResidentMiB(game.pid());
    game.send("quit");
    if (game.waitForExit(10) != 0) {
        failedStep = "the program did not end well";
        return -1;
    }
    return peak;
}

void report(benchmark::State& state, double peakMiB, const std::string& failure)
{
    state.counters["peak_rss_mib"] = peakMiB;
    state.counters["ceiling_mib"] = kCeilingMiB;
    state.SetLabel("aim: peak_rss_mib <= 48");
    if (peakMiB < 0) {
        state.SkipWithError(failure.c_str());
        g_overCeiling = true;
    } else if (peakMiB > kCeilingMiB) {
        char message[96];
        std::snprintf(message, sizeof message, "peak RSS %.1f MiB is over the %.0f MiB ceiling", peakMiB, kCeilingMiB);
        state.SkipWithError(message);
        g_overCeiling = true;
    }
}

void BM_PeakMemoryOfTheSinglePlayerDemo(benchmark::State& state)
{
    double peak = -1;
    for (auto _ : state)
        peak = demoPeakMiB();
    report(state, peak, "the demo did not play through");
}

void BM_PeakMemoryOfTheMultiplayerRoad(benchmark::State& state)
{
    double peak = -1;
    std::string failure;
    for (auto _ : state)
        peak = multiplayerPeakMiB(failure);
    report(state, peak, failure);
}

} // namespace

BENCHMARK(BM_PeakMemoryOfTheSinglePlayerDemo)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PeakMemoryOfTheMultiplayerRoad)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_overCeiling ? 1 : 0;
}

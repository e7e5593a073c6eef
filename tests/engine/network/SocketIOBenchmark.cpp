// Our Socket.IO client against the official Node client, in one run and on
// the same socket.io@4 peer: a burst of events received (events per wall
// second and per CPU second of the receiving process), and the round trip of
// one event. Ratios above 1 mean ours is better.
//
// The round trips are timed in several rounds, ours and theirs taking turns,
// so that a shared machine's load, which drifts over seconds, falls on both
// alike; each side's figure is the median of its rounds' medians.
#include "NodePeer.h"
#include "RecordingSIODelegate.h"

#include "engine/base/TaskQueue.h"
#include "engine/network/SocketIO.h"

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <algorithm>
#include <sys/resource.h>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kBurst = 20000;
constexpr int kRounds = 5;
constexpr int kPings = 500;
// Round trips before the measured ones, on both clients: the peer's handler
// is warm (compiled by V8) whichever client goes first.
constexpr int kWarmPings = 200;
constexpr int kRttRounds = 5;

double seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double processKernelSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_stime);
}

// Counts burst events; optionally parses each payload as the game's scenes
// do, so the comparison with a client that always parses stays honest.
class CountingDelegate : public engine::SIODelegate {
public:
    explicit CountingDelegate(bool parse)
        : m_parse(parse)
    {
    }
    void onConnect(engine::SIOClient*) override { connected = true; }
    void onMessage(engine::SIOClient*, const std::string&) override {}
    void onClose(engine::SIOClient*) override { ended = true; }
    void onError(engine::SIOClient*, const std::string&) override { ended = true; }
    void fireEventToScript(engine::SIOClient*, const std::string& name, const std::string& data) override
    {
        if (name == "b") {
            ++bursts;
            if (m_parse) {
                Json::Value value;
                std::string errors;
                m_reader->parse(data.data(), data.data() + data.size(), &value, &errors);
                benchmark::DoNotOptimize(value["i"].isInt());
            }
        } else if (name == "rtt") {
            ++replies;
        }
    }

    bool connected = false;
    bool ended = false;
    long bursts = 0;
    long replies = 0;

private:
    bool m_parse;
    std::unique_ptr<Json::CharReader> m_reader{Json::CharReaderBuilder().newCharReader()};
};

// Frames as the engine runs them, but without the 16 ms wait: a short sleep
// keeps the pump from burning the CPU it measures.
template <typename Done>
bool pumpFrames(Done done, std::chrono::microseconds nap)
{
    const auto deadline = Clock::now() + 60s;
    while (Clock::now() < deadline) {
        engine::engineThreadQueue().runPending();
        if (done())
            return true;
        if (nap.count() > 0)
            std::this_thread::sleep_for(nap);
        else
            std::this_thread::yield();
    }
    return false;
}

struct OurFigures {
    double eventsPerSecond = 0;
    double eventsPerCpuSecond = 0;
    double kernelShare = 0; // of the CPU time: the socket work in the kernel
    double rttMicros = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// `bursts` false: only the round trips are timed (after the warm-up burst).
std::optional<OurFigures> measureOurs(int port, bool parse, bool bursts)
{
    CountingDelegate delegate(parse);
    engine::SIOClient* client = engine::SocketIO::connect("http://127.0.0.1:" + std::to_string(port), delegate);
    OurFigures figures;
    bool ok = pumpFrames([&] { return delegate.connected || delegate.ended; }, 1ms) && delegate.connected;

    auto burst = [&] {
        const long target = delegate.bursts + kBurst;
        client->emit("burst", std::to_string(kBurst));
        return pumpFrames([&] { return delegate.bursts >= target || delegate.ended; }, 1ms) && !delegate.ended;
    };
    ok = ok && burst(); // warm-up, as the Node client does
    double wall = 0;
    double cpu = 0;
    double kernel = 0;
    for (int round = 0; ok && bursts && round < kRounds; ++round) {
        const double cpuStart = processCpuSeconds();
        const double kernelStart = processKernelSeconds();
        const auto start = Clock::now();
        ok = burst();
        wall += std::chrono::duration<double>(Clock::now() - start).count();
        cpu += processCpuSeconds() - cpuStart;
        kernel += processKernelSeconds() - kernelStart;
    }
    std::vector<double> trips;
    for (int i = 0; ok && i < kWarmPings + kPings; ++i) {
        const long target = delegate.replies + 1;
        const auto start = Clock::now();
        client->emit("rtt", std::to_string(i));
        ok = pumpFrames([&] { return delegate.replies >= target || delegate.ended; }, 0us) && !delegate.ended;
        if (i >= kWarmPings)
            trips.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    client->release();
    engine::engineThreadQueue().runPending();
    if (!ok)
        return std::nullopt;
    if (bursts) {
        figures.eventsPerSecond = kBurst * kRounds / wall;
        figures.eventsPerCpuSecond = kBurst * kRounds / std::max(cpu, 1e-6);
        figures.kernelShare = kernel / std::max(cpu, 1e-6);
    }
    figures.rttMicros = median(trips);
    return figures;
}

std::optional<Json::Value> measureOfficial(int port, bool bursts)
{
    TestProcess official({"node", nettest::peerScript("official_bench_client.mjs"), std::to_string(port),
                          std::to_string(kBurst), std::to_string(bursts ? kRounds : 0), std::to_string(kPings),
                          std::to_string(kWarmPings)});
    const auto line = official.readLine(120s);
    Json::Value figures;
    if (!line || !Json::Reader().parse(*line, figures))
        return std::nullopt;
    return figures;
}

void BM_SocketIOOursVersusOfficial(benchmark::State& state)
{
    nettest::NodePeer peer("socketio_peer.mjs");
    if (peer.port == 0) {
        state.SkipWithError("the socket.io peer did not start");
        return;
    }
    const bool parse = state.range(0) != 0;
    for (auto _ : state) {
        const auto ours = measureOurs(peer.port, parse, true);
        const auto official = measureOfficial(peer.port, true);
        if (!ours || !official) {
            state.SkipWithError("a measurement failed");
            return;
        }
        std::vector<double> ourTrips{ours->rttMicros};
        std::vector<double> theirTrips{(*official)["rttMicros"].asDouble()};
        for (int round = 1; round < kRttRounds; ++round) {
            const auto ourRound = measureOurs(peer.port, parse, false);
            const auto theirRound = measureOfficial(peer.port, false);
            if (!ourRound || !theirRound) {
                state.SkipWithError("a round-trip measurement failed");
                return;
            }
            ourTrips.push_back(ourRound->rttMicros);
            theirTrips.push_back((*theirRound)["rttMicros"].asDouble());
        }
        const double theirsPerCpu = (*official)["eventsPerCpuSecond"].asDouble();
        const double theirsPerSecond = (*official)["eventsPerSecond"].asDouble();
        const double theirsRtt = median(theirTrips);
        const double oursRtt = median(ourTrips);
        state.counters["ours_events_per_cpu_s"] = ours->eventsPerCpuSecond;
        state.counters["official_events_per_cpu_s"] = theirsPerCpu;
        state.counters["cpu_ratio"] = ours->eventsPerCpuSecond / theirsPerCpu;
        state.counters["ours_kernel_cpu_share"] = ours->kernelShare;
        state.counters["ours_events_per_s"] = ours->eventsPerSecond;
        state.counters["official_events_per_s"] = theirsPerSecond;
        state.counters["ours_rtt_us"] = oursRtt;
        state.counters["official_rtt_us"] = theirsRtt;
        state.counters["rtt_ratio"] = theirsRtt / oursRtt;
        state.SetLabel(parse ? "aim: cpu_ratio >= 2, rtt_ratio >= 1" : "aim: rtt_ratio >= 1");
    }
}

} // namespace

// Argument 0: the delegate only counts; 1: it also parses every payload.
BENCHMARK(BM_SocketIOOursVersusOfficial)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();

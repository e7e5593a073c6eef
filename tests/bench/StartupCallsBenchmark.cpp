// The eight start-up calls through the request channel (the real call
// classes, chained as the loading scene chains them) against eight plain
// libcurl POSTs of the same bodies to the same dev stack, alternated in one
// run; and how many frames the chain takes.
//
// Frames run as the headless runner runs them: `Director::mainLoop(1/60)`
// with a short real pause in between, which a reply arriving ends early. A reply is handled by the first frame that begins
// after it arrived, so "arrival_to_handled_frames" should stay at 1 or below.
#include "StartupChain.h"

#include "support/DevStack.h"
#include "support/RawFormPoster.h"

#include "net/NetManager.h"

#include "engine/network/CurlHttpTransport.h"
#include "engine/base/TaskQueue.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Director.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60;
constexpr auto kPausePerFrame = std::chrono::microseconds(100);

// Frames begun so far; a reply seen while frame k runs or during the pause
// after it belongs to frame k + 1 at the latest.
std::atomic<uint64_t> g_framesStarted{0};
std::mutex g_frameStartMutex;

// Passes every exchange to libcurl, writing down what was sent and the frame
// in which each reply came back from the network.
class ObservingTransport : public engine::HttpTransport {
public:
    struct Sent {
        std::string url;
        std::string body;
    };

    void perform(engine::HttpExchange exchange, Completion done) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_sent.push_back({exchange.url, std::string(exchange.body.begin(), exchange.body.end())});
        }
        m_curl.perform(std::move(exchange), [this, done = std::move(done)](engine::HttpOutcome outcome) {
            // Reading the frame and queueing the reply are one step against
            // a frame's start, so a frame beginning in between cannot make a
            // reply look a frame later than it was.
            std::lock_guard frameStart(g_frameStartMutex);
            m_arrivalFrame = g_framesStarted.load();
            done(std::move(outcome));
        });
    }

    std::vector<Sent> sent() const
    {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }
    void clearSent()
    {
        std::lock_guard lock(m_mutex);
        m_sent.clear();
    }
    uint64_t arrivalFrame() const { return m_arrivalFrame; }

private:
    engine::CurlHttpTransport m_curl;
    mutable std::mutex m_mutex;
    std::vector<Sent> m_sent;
    std::atomic<uint64_t> m_arrivalFrame{0};
};

struct ChainRun {
    double seconds = 0;
    uint64_t frames = 0;
    uint64_t worstArrivalToHandled = 0;
    bool ok = false;
};

ChainRun runChain(StartupChain& chain, ObservingTransport& transport)
{
    engine::Director& director = engine::Director::getInstance();
    ChainRun run;
    chain.onReplyHandled = [&] {
        const uint64_t distance = g_framesStarted.load() - transport.arrivalFrame();
        run.worstArrivalToHandled = std::max(run.worstArrivalToHandled, distance);
    };
    const uint64_t firstFrame = director.getFrameCount();
    const auto start = Clock::now();
    chain.start();
    const auto deadline = start + std::chrono::seconds(30);
    while (!chain.finished() && Clock::now() < deadline) {
        engine::engineThreadQueue().waitForTask(kPausePerFrame);
        {
            std::lock_guard frameStart(g_frameStartMutex);
            ++g_framesStarted;
        }
        director.mainLoop(kFrame);
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.frames = director.getFrameCount() - firstFrame;
    run.ok = chain.finished() && chain.failCode() == 0 && chain.repliesHandled() == 8;
    return run;
}

double runRaw(RawFormPoster& poster, const std::vector<ObservingTransport::Sent>& requests, bool* ok)
{
    const auto start = Clock::now();
    for (const auto& request : requests) {
        const auto reply = poster.post(request.url, request.body);
        *ok = *ok && reply.transportSucceeded && reply.status == 200;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_StartupCallsChannelVersusRawCurl(benchmark::State& state)
{
    DevStack stack;
    if (!stack.started()) {
        state.SkipWithError("the dev stack did not start");
        return;
    }
    NetManager::setBaseUrl(stack.baseUrl());
    auto transport = std::make_shared<ObservingTransport>();
    engine::HttpClient::getInstance()->setTransport(transport);
    StartupChain chain("bench-member", "org.brightleaf.quiz");
    RawFormPoster poster;

    // A first chain warms both sides (the member is created, connections
    // opened) and records the eight requests the raw side replays.
    if (!runChain(chain, *transport).ok) {
        state.SkipWithError("the start-up chain failed");
        return;
    }
    const auto requests = transport->sent();
    bool rawOk = true;
    runRaw(poster, requests, &rawOk);

    double chainSeconds = 0;
    double rawSeconds = 0;
    uint64_t frames = 0;
    uint64_t worstDistance = 0;
    bool chainOk = true;
    for (auto _ : state) {
        const ChainRun run = runChain(chain, *transport);
        chainOk = chainOk && run.ok;
        chainSeconds += run.seconds;
        frames += run.frames;
        worstDistance = std::max(worstDistance, run.worstArrivalToHandled);
        rawSeconds += runRaw(poster, requests, &rawOk);
        state.SetIterationTime(run.seconds);
    }
    engine::HttpClient::getInstance()->setTransport(nullptr);
    if (!chainOk || !rawOk) {
        state.SkipWithError("a request failed during the run");
        return;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["chain_ms"] = chainSeconds / iterations * 1e3;
    state.counters["raw_curl_ms"] = rawSeconds / iterations * 1e3;
    state.counters["chain_to_raw_ratio"] = chainSeconds / rawSeconds;
    state.counters["frames_per_chain"] = static_cast<double>(frames) / iterations;
    state.counters["arrival_to_handled_frames"] = static_cast<double>(worstDistance);
    state.SetLabel("aim: chain_to_raw_ratio <= 1.3, arrival_to_handled_frames <= 1");
}

} // namespace

BENCHMARK(BM_StartupCallsChannelVersusRawCurl)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

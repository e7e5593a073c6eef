// The loading scene's eight start-up calls, made by the real scene as the
// game makes them (the application delegate runs it, the activity's
// permission answer starts the chain, the main menu ends it), against eight
// plain libcurl POSTs of the same bodies to the same dev stack, alternated in
// one run; and how many frames the road to the main menu takes.
//
// Three figures against the raw POSTs: the request channel alone (from a call
// handed to the transport to its reply picked up by the engine thread, summed
// over the eight calls), the span from the first call out to the last one out
// (which adds the scene's handling of each reply), and the whole launch
// (which adds building the loading scene and the main menu).
//
// Frames run as the headless runner runs them: `Director::mainLoop(1/60)`
// with a short real pause in between, which a reply arriving ends. A reply is handled by the first frame that begins
// after it arrived, so "arrival_to_handled_frames" should stay at 1 or below;
// it is read off the next call, which the handler of a reply sends.
#include "support/DevStack.h"
#include "support/RawFormPoster.h"
#include "support/RecordingActivity.h"

#include "app/AppDelegate.h"
#include "app/NativeCallbacks.h"
#include "app/SceneTags.h"
#include "net/NetManager.h"

#include "engine/base/TaskQueue.h"
#include "engine/context/EngineContext.h"
#include "engine/network/CurlHttpTransport.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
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
// Held while a frame's start is counted and while a reply's frame is read and
// the reply queued, so a frame beginning in between cannot make a reply look
// a frame later than it was.
std::mutex g_frameStartMutex;

void startFrame()
{
    std::lock_guard lock(g_frameStartMutex);
    ++g_framesStarted;
}

// Passes every exchange to libcurl, writing down what was sent and the frame
// in which each reply came back from the network.
class ObservingTransport : public engine::HttpTransport {
public:
    struct Sent {
        std::string url;
        std::string body;
        uint64_t frame = 0;       // in which the request went out
        uint64_t replyFrame = 0;  // in which its reply came back from the network
        Clock::time_point sentAt{};
        Clock::time_point pickedUpAt{}; // the engine thread begins to handle the reply
    };

    void perform(engine::HttpExchange exchange, Completion done) override
    {
        size_t index = 0;
        {
            std::lock_guard lock(m_mutex);
            index = m_sent.size();
            m_sent.push_back({exchange.url, std::string(exchange.body.begin(), exchange.body.end()),
                              g_framesStarted.load(), 0, Clock::now()});
        }
        m_curl.perform(std::move(exchange), [this, index, done = std::move(done)](engine::HttpOutcome outcome) {
            std::lock_guard frameStart(g_frameStartMutex);
            {
                std::lock_guard lock(m_mutex);
                m_sent[index].replyFrame = g_framesStarted.load();
            }
            // Queued just before the client's delivery of the reply, so it
            // runs right before it on the engine thread.
            engine::runOnEngineThread([this, index] {
                std::lock_guard lock(m_mutex);
                m_sent[index].pickedUpAt = Clock::now();
            });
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

private:
    engine::CurlHttpTransport m_curl;
    mutable std::mutex m_mutex;
    std::vector<Sent> m_sent;
};

struct ChainRun {
    double seconds = 0;
    // From the first call out to the last one out: the channel's round trips
    // and the handling of each reply, without the scenes built before the
    // first call and after the last reply.
    double callsSeconds = 0;
    // The eight calls' times in the request channel alone.
    double channelSeconds = 0;
    uint64_t frames = 0;
    uint64_t worstArrivalToHandled = 0;
    bool ok = false;
};

constexpr size_t kStartupCalls = 8;

bool mainMenuRuns()
{
    const engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    return scene && scene->getChildByTag(kTagMainScene);
}

// One launch, from the application delegate to the main menu, in an engine
// context of its own as the launcher has; the transport (and the
// connections it keeps alive) outlives it.
ChainRun runLoadingScene(const std::shared_ptr<ObservingTransport>& transport, const std::string& dataDir)
{
    ChainRun run;
    transport->clearSent();
    engine::EngineContext context({BRIGHTLEAF_ASSET_DIR, dataDir, transport});
    RecordingActivity activity;
    activity.strings["JniGetMemberID"] = "bench-member";
    activity.strings["JniGetPackageName"] = "org.brightleaf.quiz";
    activity.strings["JniGetVersion"] = "1"; // what the host reports; no forced update
    engine::Director& director = engine::Director::getInstance();

    const uint64_t firstFrame = director.getFrameCount();
    const auto start = Clock::now();
    AppDelegate app;
    app.applicationDidFinishLaunching();
    startFrame();
    director.mainLoop(kFrame);
    NativeJniGameStart();
    const auto deadline = start + std::chrono::seconds(30);
    while (!mainMenuRuns() && Clock::now() < deadline) {
        engine::engineThreadQueue().waitForTask(kPausePerFrame);
        startFrame();
        director.mainLoop(kFrame);
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.frames = director.getFrameCount() - firstFrame;

    const auto sent = transport->sent();
    run.ok = mainMenuRuns() && sent.size() >= kStartupCalls;
    for (size_t i = 1; run.ok && i < kStartupCalls; ++i)
        run.worstArrivalToHandled = std::max(run.worstArrivalToHandled, sent[i].frame - sent[i - 1].replyFrame);
    if (run.ok) {
        run.callsSeconds = std::chrono::duration<double>(sent[kStartupCalls - 1].sentAt - sent[0].sentAt).count();
        for (size_t i = 0; i < kStartupCalls; ++i)
            run.channelSeconds += std::chrono::duration<double>(sent[i].pickedUpAt - sent[i].sentAt).count();
    }
    context.stop();
    AppDelegate::releaseGameState();
    return run;
}

double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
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
    const std::string dataDir =
        (std::filesystem::temp_directory_path() / ("bl-bench-" + std::to_string(::getpid()) + "/")).string();
    std::filesystem::create_directories(dataDir);
    RawFormPoster poster;

    // A first launch warms both sides (the member is created, connections
    // opened) and records the eight requests the raw side replays.
    if (!runLoadingScene(transport, dataDir).ok) {
        state.SkipWithError("the start-up chain failed");
        return;
    }
    auto requests = transport->sent();
    requests.resize(kStartupCalls);
    bool rawOk = true;
    runRaw(poster, requests, &rawOk);

    std::vector<double> chainSeconds;
    std::vector<double> rawSeconds;
    std::vector<double> callsSeconds;
    std::vector<double> rawCallsSeconds;
    std::vector<double> channelSeconds;
    // The raw counterpart of the span between the first and the last call out.
    const std::vector<ObservingTransport::Sent> firstCalls(requests.begin(), requests.end() - 1);
    uint64_t frames = 0;
    uint64_t worstDistance = 0;
    bool chainOk = true;
    for (auto _ : state) {
        const ChainRun run = runLoadingScene(transport, dataDir);
        chainOk = chainOk && run.ok;
        chainSeconds.push_back(run.seconds);
        frames += run.frames;
        worstDistance = std::max(worstDistance, run.worstArrivalToHandled);
        rawSeconds.push_back(runRaw(poster, requests, &rawOk));
        callsSeconds.push_back(run.callsSeconds);
        channelSeconds.push_back(run.channelSeconds);
        rawCallsSeconds.push_back(runRaw(poster, firstCalls, &rawOk));
        state.SetIterationTime(run.seconds);
    }
    std::filesystem::remove_all(dataDir);
    if (!chainOk || !rawOk) {
        state.SkipWithError("a request failed during the run");
        return;
    }
    const double iterations = static_cast<double>(state.iterations());
    // Medians: a shared machine's stalls land on either side at random.
    state.counters["chain_ms"] = median(chainSeconds) * 1e3;
    state.counters["raw_curl_ms"] = median(rawSeconds) * 1e3;
    state.counters["chain_to_raw_ratio"] = median(chainSeconds) / median(rawSeconds);
    state.counters["channel_to_raw_ratio"] = median(channelSeconds) / median(rawSeconds);
    state.counters["calls_to_raw_ratio"] = median(callsSeconds) / median(rawCallsSeconds);
    state.counters["frames_per_chain"] = static_cast<double>(frames) / iterations;
    state.counters["arrival_to_handled_frames"] = static_cast<double>(worstDistance);
    state.SetLabel("aim: channel_to_raw_ratio <= 1.3, arrival_to_handled_frames <= 1 "
                   "(calls_to_raw_ratio adds the scene's handling of each reply, "
                   "chain_to_raw_ratio building the loading scene and the main menu too)");
}

} // namespace

BENCHMARK(BM_StartupCallsChannelVersusRawCurl)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

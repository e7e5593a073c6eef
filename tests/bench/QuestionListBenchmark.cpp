// The question catalogue's reply, from the HTTP response to the filled
// stores (the request channel, the reply's checks and the copy into
// StageInfo), against a bare JsonCpp parse of the same text; the two are
// alternated in one run on the text the dev stack serves.
#include "support/DevStack.h"
#include "support/RawFormPoster.h"

#include "net/NetManager.h"
#include "net/Sp_QList.h"
#include "net/StageInfo.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/TaskQueue.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpTransport.h"

#include <json/reader.h>
#include <json/value.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// Answers every exchange at once, on the calling thread, with the recorded reply.
class RecordedReplyTransport : public engine::HttpTransport {
public:
    explicit RecordedReplyTransport(std::string body)
        : m_body(body.begin(), body.end())
    {
    }
    void perform(engine::HttpExchange, Completion done) override
    {
        engine::HttpOutcome outcome;
        outcome.transportSucceeded = true;
        outcome.responseCode = 200;
        outcome.body = m_body;
        done(std::move(outcome));
    }

private:
    std::vector<char> m_body;
};

class CountingDelegate : public Sp_QListDelegate {
public:
    void onSp_QListSuccess() override { ++successes; }
    void onSp_QListFail(int) override { ++failures; }
    int successes = 0;
    int failures = 0;
};

void BM_QuestionListReplyVersusBareParse(benchmark::State& state)
{
    DevStack stack;
    if (!stack.started()) {
        state.SkipWithError("the dev stack did not start");
        return;
    }
    RawFormPoster poster;
    const RawFormPoster::Reply reply = poster.post(stack.baseUrl() + "Multi/Bright/Leaf/QList.jsp", "");
    if (!reply.transportSucceeded || reply.status != 200) {
        state.SkipWithError("the question list did not come");
        return;
    }
    engine::HttpClient::getInstance()->setTransport(std::make_shared<RecordedReplyTransport>(reply.body));
    std::unique_ptr<Json::CharReader> bareReader(Json::CharReaderBuilder().newCharReader());

    CountingDelegate delegate;
    double channelSeconds = 0;
    double bareSeconds = 0;
    size_t stages = 0;
    bool bareOk = true;
    for (auto _ : state) {
        const auto channelStart = Clock::now();
        Sp_QList call;
        call.setDelegate(&delegate);
        call.execute();
        engine::engineThreadQueue().runPending();
        const auto channelEnd = Clock::now();
        stages = StageInfo::stageInfoList.size();

        Json::Value parsed;
        const auto bareStart = Clock::now();
        bareOk = bareReader->parse(reply.body.data(), reply.body.data() + reply.body.size(), &parsed, nullptr) && bareOk;
        const auto bareEnd = Clock::now();
        benchmark::DoNotOptimize(parsed);

        channelSeconds += std::chrono::duration<double>(channelEnd - channelStart).count();
        bareSeconds += std::chrono::duration<double>(bareEnd - bareStart).count();
        state.SetIterationTime(std::chrono::duration<double>(channelEnd - channelStart).count());
        engine::AutoreleasePool::current().drain();
    }
    engine::HttpClient::getInstance()->setTransport(nullptr);
    if (delegate.failures > 0 || delegate.successes != static_cast<int>(state.iterations()) || !bareOk || stages == 0) {
        state.SkipWithError("the reply was not taken");
        return;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["reply_bytes"] = static_cast<double>(reply.body.size());
    state.counters["stages"] = static_cast<double>(stages);
    state.counters["channel_us"] = channelSeconds / iterations * 1e6;
    state.counters["bare_parse_us"] = bareSeconds / iterations * 1e6;
    state.counters["channel_to_bare_ratio"] = channelSeconds / bareSeconds;
    state.SetLabel("aim: channel_to_bare_ratio <= 1.3");
}

} // namespace

BENCHMARK(BM_QuestionListReplyVersusBareParse)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

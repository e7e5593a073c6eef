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

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Answers every exchange at once, on the calling thread, with a reply body
// made ready beforehand, as a network transport has it when it completes.
class RecordedReplyTransport : public engine::HttpTransport {
public:
    void perform(engine::HttpExchange, Completion done) override
    {
        engine::HttpOutcome outcome;
        outcome.transportSucceeded = true;
        outcome.responseCode = 200;
        outcome.body = std::move(nextBody);
        done(std::move(outcome));
    }

    std::vector<char> nextBody;
};

class CountingDelegate : public Sp_QListDelegate {
public:
    void onSp_QListSuccess() override { ++successes; }
    void onSp_QListFail(int) override { ++failures; }
    int successes = 0;
    int failures = 0;
};

double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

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
    auto transport = std::make_shared<RecordedReplyTransport>();
    engine::HttpClient::getInstance()->setTransport(transport);
    std::unique_ptr<Json::CharReader> bareReader(Json::CharReaderBuilder().newCharReader());

    CountingDelegate delegate;
    std::vector<double> channelSeconds;
    std::vector<double> bareSeconds;
    size_t stages = 0;
    bool bareOk = true;
    const auto timeChannel = [&] {
        transport->nextBody.assign(reply.body.begin(), reply.body.end());
        const auto start = Clock::now();
        Sp_QList call;
        call.setDelegate(&delegate);
        call.execute();
        engine::engineThreadQueue().runPending();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    // The parsed tree is let go inside the timing, as the channel lets go of its own.
    const auto timeBare = [&] {
        const auto start = Clock::now();
        {
            Json::Value parsed;
            bareOk =
                bareReader->parse(reply.body.data(), reply.body.data() + reply.body.size(), &parsed, nullptr) && bareOk;
            benchmark::DoNotOptimize(parsed);
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    bool channelFirst = true;
    for (auto _ : state) {
        // Each side goes first every other time, so that neither always finds the caches
        // warmed by the other.
        double channel = 0;
        double bare = 0;
        if (channelFirst) {
            channel = timeChannel();
            bare = timeBare();
        } else {
            bare = timeBare();
            channel = timeChannel();
        }
        channelFirst = !channelFirst;
        stages = StageInfo::stageInfoList.size();
        channelSeconds.push_back(channel);
        bareSeconds.push_back(bare);
        state.SetIterationTime(channel);
        engine::AutoreleasePool::current().drain();
    }
    engine::HttpClient::getInstance()->setTransport(nullptr);
    if (delegate.failures > 0 || delegate.successes != static_cast<int>(state.iterations()) || !bareOk || stages == 0) {
        state.SkipWithError("the reply was not taken");
        return;
    }
    // Medians: a shared machine's stalls land on either side at random.
    const double channel = median(channelSeconds);
    const double bare = median(bareSeconds);
    state.counters["reply_bytes"] = static_cast<double>(reply.body.size());
    state.counters["stages"] = static_cast<double>(stages);
    state.counters["channel_us"] = channel * 1e6;
    state.counters["bare_parse_us"] = bare * 1e6;
    state.counters["channel_to_bare_ratio"] = channel / bare;
    state.SetLabel("aim: channel_to_bare_ratio <= 1.3");
}

} // namespace

BENCHMARK(BM_QuestionListReplyVersusBareParse)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

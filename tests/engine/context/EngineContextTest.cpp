// The engine context taken down while HTTP replies are still arriving: the
// worker is joined before anything else goes, no reply reaches its callback
// afterwards, and every request the client held is released.
#include "engine/network/RawHttpServer.h"

#include "engine/base/TaskQueue.h"
#include "engine/context/EngineContext.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/scene/Director.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <vector>

using engine::HttpClient;
using engine::HttpRequest;
using nettest::RawHttpServer;

namespace {

class EngineContextTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_writablePath, ignored);
    }

    engine::EngineContext::Setup setup() const { return {"", m_writablePath, nullptr}; }

    const std::string m_writablePath =
        (std::filesystem::temp_directory_path() / ("bl-context-" + std::to_string(::getpid()) + "/")).string();
};

// Replies trickle in a millisecond or two apart, so that a stop lands in
// the middle of them.
RawHttpServer::Reply slowReply(const RawHttpServer::Request& request)
{
    std::this_thread::sleep_for(std::chrono::microseconds(200 * (request.connection % 10)));
    return RawHttpServer::Reply{200, "{\"Result\":1}", false};
}

TEST_F(EngineContextTest, StopDuringTrafficDeliversNothingAfterwardsAndReleasesEveryRequest)
{
    RawHttpServer server(slowReply);
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/Info.jsp";

    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::vector<HttpRequest*> requests;
        int delivered = 0;
        bool stopped = false;
        bool deliveredAfterStop = false;
        {
            engine::EngineContext context(setup());
            for (int i = 0; i < 16; ++i) {
                auto* request = new HttpRequest();
                request->setUrl(url);
                request->setRequestType(HttpRequest::Type::Post);
                request->setRequestData("MemberID=1", 10);
                request->setResponseCallback([&](HttpClient*, engine::HttpResponse*) {
                    ++delivered;
                    deliveredAfterStop = deliveredAfterStop || stopped;
                });
                HttpClient::getInstance()->sendImmediate(request);
                requests.push_back(request); // the test keeps its own reference
            }
            // Some replies arrive, most are still on their way.
            std::this_thread::sleep_for(std::chrono::microseconds(300 * round));
            engine::engineThreadQueue().runPending();
            context.stop();
            stopped = true;
            engine::engineThreadQueue().runPending();
        }
        EXPECT_FALSE(deliveredAfterStop);
        EXPECT_EQ(engine::engineThreadQueue().pendingCount(), 0u);
        for (HttpRequest* request : requests) {
            EXPECT_EQ(request->referenceCount(), 1u) << "the client still holds a request after the stop";
            request->release();
        }
    }
}

TEST_F(EngineContextTest, StopLeavesTheEngineAtItsStartState)
{
    engine::EngineContext context(setup());
    engine::Director& director = engine::Director::getInstance();
    director.setAnimationInterval(0.5f);
    int ran = 0;
    engine::runOnEngineThread([&ran] { ++ran; });
    context.stop();
    context.stop(); // a second stop is harmless
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(director.getRunningScene(), nullptr);
    EXPECT_FLOAT_EQ(director.getAnimationInterval(), 1.0f / 60);
    EXPECT_EQ(HttpClient::getInstance()->requestsInFlight(), 0u);
}

} // namespace

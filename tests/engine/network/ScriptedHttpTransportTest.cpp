/*
 * Runs HttpClient over a transport in which the test itself ends each exchange, by index or oldest
 * first. Requests go in through post, the transport records them, and an answer only queues the
 * delivery; the callback runs when the test calls runPending, which stands for a frame. Each
 * callback adds one line of text to a log, so outcome and order are checked by comparing strings.
 */
#include "support/Pump.h"

#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/network/ScriptedHttpTransport.h"

#include <gtest/gtest.h>

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::ScriptedHttpTransport;

namespace {

class ScriptedHttpTransportTest : public ::testing::Test {
protected:
    void SetUp() override { HttpClient::getInstance()->setTransport(m_transport); }
    void TearDown() override
    {
        // Destroyed before the queue runs, because callbacks still waiting point to a log that
        // ended with the test body.
        HttpClient::destroyInstance();
        engine::engineThreadQueue().runPending();
    }

    void post(const std::string& url, const std::string& body, std::vector<std::string>* log)
    {
        auto* request = new HttpRequest();
        request->setUrl(url);
        request->setRequestType(HttpRequest::Type::Post);
        request->setHeaders({"Content-Type: text/plain"});
        request->setRequestData(body.data(), body.size());
        request->setResponseCallback([log, url](HttpClient*, HttpResponse* response) {
            const auto& data = response->getResponseData();
            log->push_back(url + " " + (response->isSucceed() ? "ok " : "fail ")
                           + std::to_string(response->getResponseCode()) + " " + std::string(data.begin(), data.end())
                           + response->getErrorBuffer());
        });
        HttpClient::getInstance()->sendImmediate(request);
        request->release();
    }

    // The fixture holds its own share, so the transport can still be answered after the client is
    // destroyed.
    std::shared_ptr<ScriptedHttpTransport> m_transport = std::make_shared<ScriptedHttpTransport>();
};

} // namespace

TEST_F(ScriptedHttpTransportTest, RecordsRequestsAndAnswersThemInAnyOrderOnTheNextFrame)
{
    std::vector<std::string> log;
    post("http://game/Info.jsp", "a=1", &log);
    // The explicit length of 6 keeps the zero byte and the "two" after it; a plain C string would
    // stop at "b=".
    post("http://game/Start.jsp", std::string("b=\0two", 6), &log);

    const auto recorded = m_transport->requests();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].method, HttpRequest::Type::Post);
    EXPECT_EQ(recorded[0].url, "http://game/Info.jsp");
    EXPECT_EQ(recorded[0].headers, std::vector<std::string>{"Content-Type: text/plain"});
    EXPECT_EQ(recorded[1].bodyText(), std::string("b=\0two", 6));
    EXPECT_EQ(HttpClient::getInstance()->requestsInFlight(), 2u);

    // The index counts pending requests from the oldest, so the second one posted is 1.
    ASSERT_EQ(m_transport->findPending("/Start.jsp"), std::optional<size_t>(1));
    EXPECT_FALSE(m_transport->findPending("/Other.jsp").has_value());
    ASSERT_TRUE(m_transport->answer(1, 200, "{\"result\":1}"));
    EXPECT_TRUE(log.empty()) << "nothing is delivered outside a frame";
    engine::engineThreadQueue().runPending();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "http://game/Start.jsp ok 200 {\"result\":1}");

    // With the later request answered, "/Info.jsp" is the only one left. Failing it empties the
    // pending list, so the next call returns false.
    ASSERT_TRUE(m_transport->failOldest("refused"));
    EXPECT_FALSE(m_transport->answerOldest(200, "no one left"));
    engine::engineThreadQueue().runPending();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], "http://game/Info.jsp fail 0 refused");
    EXPECT_EQ(HttpClient::getInstance()->requestsInFlight(), 0u);
}

TEST_F(ScriptedHttpTransportTest, AnHttpErrorStatusIsNotASuccess)
{
    // The values sit on both sides of each edge: 200 to 299 succeed, while 199 and 300 do not.
    const std::vector<std::pair<long, bool>> cases = {{199, false}, {200, true},  {204, true}, {299, true},
                                                      {300, false}, {404, false}, {500, false}};
    for (const auto& [status, succeeds] : cases) {
        SCOPED_TRACE(status);
        std::vector<std::string> log;
        post("http://game/x", "", &log);
        ASSERT_TRUE(m_transport->answerOldest(status, "body"));
        engine::engineThreadQueue().runPending();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].starts_with("http://game/x ok"), succeeds) << log[0];
    }
}

TEST_F(ScriptedHttpTransportTest, AReplyAfterTheClientIsGoneReachesNobody)
{
    std::vector<std::string> log;
    post("http://game/x", "", &log);
    HttpClient::destroyInstance();
    // The transport still accepts the answer, because the exchange is pending there; it is the
    // delivery that must find no client.
    ASSERT_TRUE(m_transport->answerOldest(200, "late"));
    engine::engineThreadQueue().runPending();
    EXPECT_TRUE(log.empty());
}

// The libcurl client against a loopback server that keeps the raw bytes.
#include "support/Pump.h"
#include "RawHttpServer.h"

#include "engine/network/CurlHttpTransport.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <thread>

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using nettest::RawHttpServer;

namespace {

// A copy of what the response callback saw. Tests keep it in an optional, so an empty slot means
// the callback never ran, which is not the same as a delivered failure with succeeded set to
// false.
struct Outcome {
    bool succeeded = false;
    long code = 0;
    std::string body;
    std::string error;
    // The thread the callback ran on, compared with the test's own thread to show where replies
    // are delivered.
    std::thread::id thread;
};

const std::string kFormType = "Content-Type: application/x-www-form-urlencoded; charset=utf-8";

class HttpClientTest : public ::testing::Test {
protected:
    // The client goes first, so that tasks still queued find it gone and do not call back into
    // slots that lived in the finished test body. Running the queue afterwards leaves it empty for
    // the next test.
    void TearDown() override
    {
        HttpClient::destroyInstance();
        engine::engineThreadQueue().runPending();
    }

    // Sends a request whose callback fills `slot`; the test's reference is
    // released at once, as the game's request channel does.
    HttpRequest* send(std::optional<Outcome>& slot, const std::string& url,
                      HttpRequest::Type type = HttpRequest::Type::Get, const std::string& body = {},
                      std::vector<std::string> headers = {})
    {
        auto* request = new HttpRequest();
        request->setUrl(url);
        request->setRequestType(type);
        request->setHeaders(std::move(headers));
        // An empty body never reaches setRequestData, so an empty POST tests a request whose data
        // was not set at all.
        if (!body.empty())
            request->setRequestData(body.data(), body.size());
        // The slot is captured by reference, so it must outlive the delivery, or the client must
        // be destroyed first. Body, code and error are copied out here, and the test needs no hold
        // on the response.
        request->setResponseCallback([&slot](HttpClient*, HttpResponse* response) {
            const auto& data = response->getResponseData();
            slot = Outcome{response->isSucceed(), response->getResponseCode(), std::string(data.begin(), data.end()),
                           response->getErrorBuffer(), std::this_thread::get_id()};
        });
        // The client takes its own reference here, so the release that follows does not end the
        // request. The returned pointer is therefore good only while the request is in flight,
        // unless the caller retains it before pumping.
        HttpClient::getInstance()->sendImmediate(request);
        request->release();
        return request;
    }

    static std::string url(const RawHttpServer& server, const std::string& path)
    {
        return "http://127.0.0.1:" + std::to_string(server.port()) + path;
    }
};

RawHttpServer::Reply okWith(std::string body)
{
    return RawHttpServer::Reply{200, std::move(body), false};
}

// Finds a loopback port that refuses connections: binding with port 0 lets the kernel choose a
// free one, getsockname reads it back, and closing the socket leaves nobody listening there.
int closedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

} // namespace

TEST_F(HttpClientTest, PostSendsTheFormBytesAsTheyAre)
{
    RawHttpServer server([](const RawHttpServer::Request&) { return okWith("{\"result\":1}"); });
    // Raw UTF-8 nickname and a Base64 value with "+", "/" and "=": nothing
    // may be percent-encoded or turned into spaces on the way.
    const std::string body = "MemberID=ab+/Zz09cd==&NickName=홍길동&Text=a b&c";
    std::optional<Outcome> outcome;
    send(outcome, url(server, "/Bright/Leaf/MemberInfo.jsp"), HttpRequest::Type::Post, body, {kFormType});

    ASSERT_TRUE(nettest::pumpUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(outcome->succeeded);
    EXPECT_EQ(outcome->code, 200);
    EXPECT_EQ(outcome->body, "{\"result\":1}");
    // The callback ran on the thread that pumps the queue, not on a thread of the transport.
    EXPECT_EQ(outcome->thread, std::this_thread::get_id());

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/Bright/Leaf/MemberInfo.jsp");
    EXPECT_EQ(request.body, body);
    EXPECT_EQ(request.header("Content-Length"), std::to_string(body.size()));
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    // The header lookup gives "" for a missing header. libcurl can add "Expect: 100-continue" to a
    // POST and then hold the body back for an interim reply, which this server never sends.
    EXPECT_EQ(request.header("Expect"), "");
    // The body follows the blank line directly and nothing comes after it, so the raw bytes rule
    // out any added framing.
    EXPECT_TRUE(request.raw.ends_with("\r\n\r\n" + body));
}

TEST_F(HttpClientTest, GetAndAnEmptyPostCarryNoBody)
{
    RawHttpServer server([](const RawHttpServer::Request&) { return okWith("x"); });
    std::optional<Outcome> get;
    std::optional<Outcome> emptyPost;
    send(get, url(server, "/images/icon.png?v=2"));
    // With no data set, the POST must still announce a length of 0; otherwise a server could not
    // tell where the request ends.
    send(emptyPost, url(server, "/Info.jsp"), HttpRequest::Type::Post, "", {kFormType});
    ASSERT_TRUE(nettest::pumpUntil([&] { return get && emptyPost; }));

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The two requests may travel on separate connections and be recorded in either order. Sorting
    // by method puts "GET" before "POST", so the indexes below are fixed.
    std::sort(requests.begin(), requests.end(), [](const auto& a, const auto& b) { return a.method < b.method; });
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/images/icon.png?v=2");
    EXPECT_EQ(requests[0].body, "");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].header("Content-Length"), "0");
}

TEST_F(HttpClientTest, LargeBodiesTravelWholeBothWays)
{
    // 3145745 bytes, 17 more than 3 MiB, so the size is no multiple of a usual buffer size. The
    // fill runs 0, 131, 11 (262 - 251) and so on, repeating only every 251 bytes, so lost or
    // shifted blocks show up in the comparison.
    std::string big(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 131) % 251); // zero bytes included
    RawHttpServer server([&](const RawHttpServer::Request&) { return okWith(big); });

    std::optional<Outcome> outcome;
    send(outcome, url(server, "/upload"), HttpRequest::Type::Post, big);
    ASSERT_TRUE(nettest::pumpUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(outcome->succeeded);
    // Compared inside EXPECT_TRUE so that a failure prints the size rather than megabytes of
    // binary data.
    EXPECT_TRUE(outcome->body == big) << "reply of " << outcome->body.size() << " bytes";
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(server.requests()[0].body == big);
}

TEST_F(HttpClientTest, RequestsRunConcurrentlyAndReuseTheConnection)
{
    // "/held" is answered only once "/release" has arrived: a client that
    // queued requests behind one another would never finish.
    std::mutex mutex;
    std::condition_variable released;
    bool gotRelease = false;
    RawHttpServer server([&](const RawHttpServer::Request& request) {
        // Handlers run on one thread per connection, so the flag needs this lock. The wait below
        // gives the mutex up while it sleeps, which lets the "/release" handler in; its predicate
        // also covers a release that came first.
        std::unique_lock lock(mutex);
        if (request.target == "/release") {
            gotRelease = true;
            released.notify_all();
        } else if (request.target == "/held") {
            released.wait_for(lock, std::chrono::seconds(5), [&] { return gotRelease; });
        }
        return okWith(request.target);
    });

    std::optional<Outcome> held;
    std::optional<Outcome> release;
    send(held, url(server, "/held"));
    // "/held" must have been recorded before "/release" is sent. That makes it requests[0], and
    // shows that its connection is busy when the second request starts.
    ASSERT_TRUE(server.waitForRequests(1, 5000));
    send(release, url(server, "/release"));
    ASSERT_TRUE(nettest::pumpUntil([&] { return held && release; }));
    EXPECT_EQ(held->body, "/held");
    EXPECT_EQ(release->body, "/release");

    // Sent only after both replies were delivered, so two idle connections exist. Which one the
    // client picks is left open, hence the either-or check below.
    std::optional<Outcome> again;
    send(again, url(server, "/again"));
    ASSERT_TRUE(nettest::pumpUntil([&] { return again.has_value(); }));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests[0].connection, requests[1].connection);
    EXPECT_TRUE(requests[2].connection == requests[0].connection || requests[2].connection == requests[1].connection)
        << "a finished connection is used again";
}

TEST_F(HttpClientTest, FailuresArriveAsFailedResponses)
{
    RawHttpServer server([](const RawHttpServer::Request& request) {
        if (request.target == "/silent")
            return RawHttpServer::Reply{0, "", true};
        return RawHttpServer::Reply{500, "oops", false};
    });
    // A short read timeout makes "/silent", which the server never answers, fail within the time
    // the test pumps.
    HttpClient::getInstance()->setTimeoutForRead(1);

    std::optional<Outcome> refused;
    std::optional<Outcome> silent;
    std::optional<Outcome> serverError;
    send(refused, "http://127.0.0.1:" + std::to_string(closedPort()) + "/Info.jsp", HttpRequest::Type::Post, "a=1");
    send(silent, url(server, "/silent"), HttpRequest::Type::Post, "a=1");
    send(serverError, url(server, "/error"));
    ASSERT_TRUE(nettest::pumpUntil([&] { return refused && silent && serverError; }));

    EXPECT_FALSE(refused->succeeded);
    // No status line ever arrived, so the code stays 0 and only the error text tells what
    // happened.
    EXPECT_EQ(refused->code, 0);
    EXPECT_FALSE(refused->error.empty());

    EXPECT_FALSE(silent->succeeded);
    EXPECT_NE(silent->error.find("timed out"), std::string::npos) << silent->error;

    // An HTTP error is a complete reply: it counts as a failure, but its code and body still reach
    // the callback.
    EXPECT_FALSE(serverError->succeeded);
    EXPECT_EQ(serverError->code, 500);
    EXPECT_EQ(serverError->body, "oops");
    EXPECT_EQ(HttpClient::getInstance()->requestsInFlight(), 0u);
}

TEST_F(HttpClientTest, RepliesAreCutOffPastTheSizeLimit)
{
    // The game server's address is plain http: whoever is on the path can
    // answer with a body of any length, declared or streamed.
    constexpr size_t limit = engine::CurlHttpTransport::kMaxReplyBytes;
    const std::string atLimit(limit, 'x');
    const std::string pastLimit(limit + 1, 'x');
    RawHttpServer server([&](const RawHttpServer::Request& request) {
        // This reply is chunked and declares no length, so the client can only notice the limit by
        // counting bytes as they come in. "/past" declares its length, one byte over the limit, up
        // front.
        if (request.target == "/endless")
            return RawHttpServer::Reply{200, std::string(65536, 'y'), false, true};
        return okWith(request.target == "/at" ? atLimit : pastLimit);
    });

    std::optional<Outcome> at;
    std::optional<Outcome> past;
    std::optional<Outcome> endless;
    send(at, url(server, "/at"));
    send(past, url(server, "/past"));
    send(endless, url(server, "/endless"));
    ASSERT_TRUE(nettest::pumpUntil([&] { return at && past && endless; }));

    EXPECT_TRUE(at->succeeded);
    EXPECT_EQ(at->body.size(), limit);
    // Taking the address of each optional's value lets one loop check both. The body must be
    // empty: a reply that was cut off is not handed over in part.
    for (const auto* refused : {&*past, &*endless}) {
        EXPECT_FALSE(refused->succeeded);
        EXPECT_EQ(refused->body, "");
        EXPECT_NE(refused->error.find("larger than"), std::string::npos) << refused->error;
    }
}

TEST_F(HttpClientTest, UnwebUrlsAreRefused)
{
    // URLs come from the server; a picture URL must never read local files.
    std::optional<Outcome> file;
    // Uses a file commonly present on Linux, so the empty body checked below would be unlikely if
    // the client did open it.
    send(file, "file:///etc/hostname");
    ASSERT_TRUE(nettest::pumpUntil([&] { return file.has_value(); }));
    EXPECT_FALSE(file->succeeded);
    EXPECT_EQ(file->body, "");
}

TEST_F(HttpClientTest, ReplyWaitsForTheEngineThreadAndReadsTheCallbackThen)
{
    RawHttpServer server([](const RawHttpServer::Request&) { return okWith("late"); });
    std::optional<Outcome> outcome;
    HttpRequest* request = send(outcome, url(server, "/a"));
    // The test's first reference is already gone and only the client's keeps the request alive.
    // Retaining before the first pump is needed, because delivery makes the client drop its own.
    request->retain(); // the test looks at it after delivery
    EXPECT_EQ(HttpClient::getInstance()->requestsInFlight(), 1u);
    ASSERT_TRUE(server.waitForRequests(1, 5000));

    // The owner goes away before the reply is handled: it empties the callback.
    request->setResponseCallback(nullptr);
    // The request still completes and leaves the in-flight count without a callback; clearing the
    // callback silences the delivery but does not cancel the exchange.
    ASSERT_TRUE(nettest::pumpUntil([] { return HttpClient::getInstance()->requestsInFlight() == 0; }));
    nettest::pumpFor(std::chrono::milliseconds(20));
    EXPECT_FALSE(outcome.has_value());
    EXPECT_EQ(request->referenceCount(), 1u) << "the client let its reference go";
    request->release();
}

TEST_F(HttpClientTest, DestroyingTheClientDropsRepliesStillToCome)
{
    RawHttpServer server([](const RawHttpServer::Request& request) {
        if (request.target == "/silent")
            return RawHttpServer::Reply{0, "", true};
        return okWith("quick");
    });
    std::optional<Outcome> silent;
    std::optional<Outcome> quick;
    send(silent, url(server, "/silent"));
    send(quick, url(server, "/quick"));
    // This proves only that both requests reached the server, not that the quick reply has come
    // back.
    ASSERT_TRUE(server.waitForRequests(2, 5000));
    // Give the quick reply time to be posted to the engine thread, unrun.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    // Covers two states at once: "/silent" is still running in the transport, while the reply to
    // "/quick" should already be waiting in the queue. The pumping that follows would run that
    // queued task, and neither slot may be filled.
    HttpClient::destroyInstance();
    nettest::pumpFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(silent.has_value());
    EXPECT_FALSE(quick.has_value());
}

// The libcurl transport's own timing: a request on a kept connection is on
// the wire when `perform` returns, so it never waits for the worker to wake;
// a reply that arrives while the engine thread waits for a task is read by
// that thread, so it never waits for the worker to hand it over.
#include "engine/network/CurlHttpTransport.h"

#include "engine/base/TaskQueue.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace {

// A listening loopback socket the test drives by hand, one connection at a time.
class HandServer {
public:
    HandServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 4);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~HandServer()
    {
        if (m_connection >= 0)
            ::close(m_connection);
        ::close(m_listener);
    }
    HandServer(const HandServer&) = delete;
    HandServer& operator=(const HandServer&) = delete;

    bool accept()
    {
        pollfd ready{m_listener, POLLIN, 0};
        if (::poll(&ready, 1, 5000) != 1)
            return false;
        m_connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        return m_connection >= 0;
    }

    // What has arrived on the connection so far, without waiting.
    std::string receivedNow()
    {
        char buffer[4096];
        const ssize_t bytes = ::recv(m_connection, buffer, sizeof buffer, MSG_DONTWAIT);
        return bytes > 0 ? std::string(buffer, static_cast<size_t>(bytes)) : std::string();
    }

    // Reads one request head, waiting up to a few seconds.
    std::string readRequest()
    {
        std::string request;
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd ready{m_connection, POLLIN, 0};
            if (::poll(&ready, 1, 5000) != 1)
                break;
            request += receivedNow();
        }
        return request;
    }

    void reply(const std::string& body)
    {
        const std::string response =
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        ::send(m_connection, response.data(), response.size(), MSG_NOSIGNAL);
    }

    int port = 0;

private:
    int m_listener = -1;
    int m_connection = -1;
};

engine::HttpExchange get(int port, const std::string& path)
{
    engine::HttpExchange exchange;
    exchange.url = "http://127.0.0.1:" + std::to_string(port) + path;
    return exchange;
}

TEST(CurlHttpTransportTest, ARequestOnAKeptConnectionIsSentBeforePerformReturns)
{
    HandServer server;
    engine::CurlHttpTransport transport;

    std::promise<engine::HttpOutcome> first;
    transport.perform(get(server.port, "/first"),
                      [&first](engine::HttpOutcome outcome) { first.set_value(std::move(outcome)); });
    ASSERT_TRUE(server.accept());
    EXPECT_NE(server.readRequest().find("GET /first "), std::string::npos);
    server.reply("one");
    auto firstDone = first.get_future();
    ASSERT_EQ(firstDone.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const engine::HttpOutcome outcome = firstDone.get();
    EXPECT_TRUE(outcome.transportSucceeded);
    EXPECT_EQ(std::string(outcome.body.begin(), outcome.body.end()), "one");

    // The worker goes back to sleep. Loopback hands the bytes over inside the
    // sending call: if they are not here when perform returns, they waited
    // for another thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::promise<engine::HttpOutcome> second;
    transport.perform(get(server.port, "/second"),
                      [&second](engine::HttpOutcome result) { second.set_value(std::move(result)); });
    EXPECT_NE(server.receivedNow().find("GET /second "), std::string::npos);
    server.reply("two");
    auto secondDone = second.get_future();
    ASSERT_EQ(secondDone.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(secondDone.get().responseCode, 200);
}

TEST(CurlHttpTransportTest, AReplyArrivingWhileTheEngineThreadWaitsIsReadByThatThread)
{
    HandServer server;
    engine::CurlHttpTransport transport;
    engine::TaskQueue& queue = engine::engineThreadQueue();
    queue.clear();

    std::thread::id completedOn;
    std::string body;
    transport.perform(get(server.port, "/reply"), [&](engine::HttpOutcome outcome) {
        completedOn = std::this_thread::get_id();
        body.assign(outcome.body.begin(), outcome.body.end());
        engine::runOnEngineThread([] {});
    });
    ASSERT_TRUE(server.accept());
    EXPECT_NE(server.readRequest().find("GET /reply "), std::string::npos);
    std::thread replier([&server] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        server.reply("here");
    });
    EXPECT_TRUE(queue.waitForTask(std::chrono::seconds(60)));
    replier.join();
    EXPECT_EQ(completedOn, std::this_thread::get_id()) << "the worker read it and handed it over";
    EXPECT_EQ(body, "here");
    EXPECT_EQ(queue.runPending(), 1u);
}

TEST(CurlHttpTransportTest, ATransportGoesWhileAnotherThreadWaitsOnItsSockets)
{
    HandServer server;
    auto transport = std::make_unique<engine::CurlHttpTransport>();
    engine::engineThreadQueue().clear();
    bool completed = false;
    transport->perform(get(server.port, "/never"), [&completed](engine::HttpOutcome) { completed = true; });
    ASSERT_TRUE(server.accept());
    server.readRequest();

    std::thread waiter([] { EXPECT_FALSE(engine::engineThreadQueue().waitForTask(std::chrono::milliseconds(300))); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    transport.reset();
    waiter.join();
    EXPECT_FALSE(completed) << "an exchange still running is dropped without a completion";
}

} // namespace

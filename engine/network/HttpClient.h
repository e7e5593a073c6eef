#pragma once

#include <cstddef>
#include <memory>

namespace engine {

class HttpRequest;
class HttpTransport;

// The process-wide HTTP client. Every request starts at once (several run
// concurrently, none waits behind another); the reply is delivered on the
// engine thread at the start of a frame through `runOnEngineThread`.
//
// Default time-outs: 10 s to connect, 30 s for the whole exchange. An
// exchange that runs out of time arrives as a failed response.
class HttpClient {
public:
    static constexpr int kDefaultConnectTimeoutSeconds = 10;
    static constexpr int kDefaultReadTimeoutSeconds = 30;

    static HttpClient* getInstance();
    // Stops the transport (joining its worker) and forgets the client.
    // Replies still on their way are dropped: no callback runs after this,
    // and the requests they held are released.
    static void destroyInstance();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Retains the request until its callback has run (or was dropped).
    void sendImmediate(HttpRequest* request);

    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect() const;
    // The whole exchange (connect, send, wait, receive) must end within this.
    void setTimeoutForRead(int seconds);
    int getTimeoutForRead() const;

    // The libcurl transport is used unless a test picks another one. Takes
    // effect for requests sent afterwards.
    void setTransport(std::shared_ptr<HttpTransport> transport);

    // Requests sent whose callback has not run yet.
    size_t requestsInFlight() const;

private:
    HttpClient();
    ~HttpClient();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace engine

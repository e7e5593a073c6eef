#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

// A loopback HTTP/1.1 server for the client's tests. It keeps the raw bytes
// of every request and answers from a handler; one thread per connection,
// so a request left unanswered does not hold up the others.
class RawHttpServer {
public:
    struct Request {
        std::string raw;  // request line, headers and body, byte for byte
        std::string method;
        std::string target;
        std::vector<std::string> headerLines;
        std::string body;
        int connection = 0; // which accepted connection carried it

        std::string header(const std::string& name) const; // first match, case-insensitive; "" if none
    };
    struct Reply {
        int status = 200;
        std::string body;
        bool never = false; // keep the connection open and say nothing
        bool endless = false; // a chunked body of `body` repeated until the client leaves
        bool hangUp = false;  // close the connection without a word, as a server that stopped
    };
    using Handler = std::function<Reply(const Request&)>;

    explicit RawHttpServer(Handler handler);
    ~RawHttpServer();

    int port() const { return m_port; }
    std::vector<Request> requests() const;
    // Blocks until `count` requests have arrived (or the time is up).
    bool waitForRequests(size_t count, int timeoutMs);

private:
    void acceptLoop();
    void serve(int fd, int connection);

    Handler m_handler;
    int m_listenFd = -1;
    int m_port = 0;
    bool m_stopping = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Request> m_requests;
    std::vector<int> m_connectionFds;
    std::vector<std::thread> m_threads;
    std::thread m_acceptThread;
};

} // namespace nettest

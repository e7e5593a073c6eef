/*
 * Accepts loopback connections on one thread and serves each on a thread of its own, which reads a
 * request, records it, wakes waiting tests and then asks the handler for a reply. A connection
 * carries requests one after another until either side ends it or the reply calls for something
 * else. One mutex guards the recorded requests, the descriptors, the thread list and the stop
 * flag, while the handler runs outside it. Descriptors of served connections stay open until the
 * destructor has joined the threads.
 */
#include "RawHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace nettest {

namespace {

const char* reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// send may take only part of the bytes, so this loops until all are gone. MSG_NOSIGNAL turns a
// departed client into a false return instead of a SIGPIPE that would end the test process.
bool sendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string RawHttpServer::Request::header(const std::string& name) const
{
    for (const std::string& line : headerLines) {
        const size_t colon = line.find(':');
        // The colon must sit right after the name's length, so asking for "Content" does not match
        // "Content-Type: ...".
        if (colon == name.size() && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
            size_t start = colon + 1;
            while (start < line.size() && line[start] == ' ')
                ++start;
            return line.substr(start);
        }
    }
    return {};
}

RawHttpServer::RawHttpServer(Handler handler)
    : m_handler(std::move(handler))
{
    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listenFd, 64);
    socklen_t length = sizeof address;
    getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    // Port 0 let the kernel choose, so the real number is known only after reading the address
    // back.
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

// Shutting the sockets down wakes threads blocked in recv, send or accept, and the notify wakes
// those holding a reply back. The accept thread is joined first, since it alone adds to m_threads.
// Descriptors are closed last, so no running thread can use a number that has been given out
// again.
RawHttpServer::~RawHttpServer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (int fd : m_connectionFds)
            shutdown(fd, SHUT_RDWR);
    }
    m_changed.notify_all();
    shutdown(m_listenFd, SHUT_RDWR);
    m_acceptThread.join();
    for (auto& thread : m_threads)
        thread.join();
    for (int fd : m_connectionFds)
        close(fd);
    close(m_listenFd);
}

std::vector<RawHttpServer::Request> RawHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool RawHttpServer::waitForRequests(size_t count, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_requests.size() >= count; });
}

void RawHttpServer::acceptLoop()
{
    for (int connection = 1;; ++connection) {
        const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        // Checked under the lock: a connection is either registered before the destructor shuts
        // the list down, or it sees m_stopping and is closed here.
        std::lock_guard lock(m_mutex);
        if (fd < 0 || m_stopping) {
            if (fd >= 0)
                close(fd);
            return;
        }
        m_connectionFds.push_back(fd);
        m_threads.emplace_back([this, fd, connection] { serve(fd, connection); });
    }
}

void RawHttpServer::serve(int fd, int connection)
{
    // Outlives a single request, because one recv may also bring the start of the next.
    std::string pending;
    for (;;) {
        // Head first, then as many body bytes as Content-Length says.
        size_t headEnd;
        while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
            char chunk[65536];
            const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
            if (got <= 0)
                return;
            pending.append(chunk, static_cast<size_t>(got));
        }
        Request request;
        request.connection = connection;
        const std::string head = pending.substr(0, headEnd);
        size_t lineStart = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineStart);
        request.method = requestLine.substr(0, requestLine.find(' '));
        const size_t targetStart = request.method.size() + 1;
        // For "GET /a HTTP/1.1" the target starts at 4 and the last space is at 6, which gives
        // "/a".
        request.target = requestLine.substr(targetStart, requestLine.rfind(' ') - targetStart);
        // lineStart points at the line break before a header, so 2 is added to skip it. The last
        // header has no break after it and runs to the end of the head.
        while (lineStart != std::string::npos && lineStart < head.size()) {
            const size_t next = head.find("\r\n", lineStart + 2);
            request.headerLines.push_back(
                head.substr(lineStart + 2, next == std::string::npos ? std::string::npos : next - lineStart - 2));
            lineStart = next;
        }
        const std::string lengthText = request.header("Content-Length");
        const size_t length = lengthText.empty() ? 0 : std::stoul(lengthText);
        const size_t total = headEnd + 4 + length;
        while (pending.size() < total) {
            char chunk[65536];
            const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
            if (got <= 0)
                return;
            pending.append(chunk, static_cast<size_t>(got));
        }
        request.raw = pending.substr(0, total);
        request.body = pending.substr(headEnd + 4, length);
        pending.erase(0, total);

        {
            // Recorded before the handler runs, so waitForRequests also sees requests that are
            // held back or never answered.
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
        }
        m_changed.notify_all();

        const Reply reply = m_handler(request);
        if (reply.never) {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stopping; });
            return;
        }
        if (reply.hangUp) {
            shutdown(fd, SHUT_RDWR); // the descriptor itself is closed with the server
            return;
        }
        if (reply.endless) {
            char size[32];
            // Chunk sizes are hexadecimal: a body of 65536 bytes is announced as "10000".
            std::snprintf(size, sizeof size, "%zx\r\n", reply.body.size());
            const std::string chunk = size + reply.body + "\r\n";
            if (!sendAll(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"))
                return;
            while (!reply.body.empty() && sendAll(fd, chunk)) {}
            return;
        }
        const std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status)
            + "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(reply.body.size())
            + "\r\n\r\n" + reply.body;
        if (!sendAll(fd, response))
            return;
    }
}

} // namespace nettest

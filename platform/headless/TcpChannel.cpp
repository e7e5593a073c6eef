/*
 * Serves the driver's lines over a loopback socket, one client at a time. readLine does the
 * accepting as well as the reading, so a new client is picked up only while it runs. Both reading
 * and writing drop the client on failure through closeClient, which also empties the buffer.
 */
#include "platform/headless/LineBuffer.h"
#include "platform/headless/LineChannel.h"
#include "platform/headless/RequestLine.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class TcpChannel : public LineChannel {
public:
    explicit TcpChannel(int listener)
        : m_listener(listener)
    {
    }

    ~TcpChannel() override
    {
        closeClient();
        ::close(m_listener);
    }

    std::optional<std::string> readLine() override
    {
        for (;;) {
            // Only a failing accept ends the channel; a client that leaves just brings the loop
            // back here.
            if (m_client < 0 && !acceptClient())
                return std::nullopt;
            if (auto line = m_buffer.takeLine())
                return line;
            char chunk[4096];
            const ssize_t got = ::recv(m_client, chunk, sizeof chunk, 0);
            if (got > 0) {
                m_buffer.append(std::string_view(chunk, static_cast<size_t>(got)));
                continue;
            }
            // A signal interrupted the wait, and the client is still connected.
            if (got < 0 && errno == EINTR)
                continue;
            // The client left: wait for the next one with a clean slate.
            closeClient();
        }
    }

    void writeLine(const std::string& line) override
    {
        // With no client the answer is dropped, so it cannot reach whoever connects next.
        if (m_client < 0)
            return;
        const std::string data = line + "\n";
        size_t sent = 0;
        while (sent < data.size()) {
            // send may take only part of the data, hence the running offset. MSG_NOSIGNAL turns a
            // closed connection into an error instead of a SIGPIPE that would end the process.
            const ssize_t n = ::send(m_client, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                closeClient();
                return;
            }
            sent += static_cast<size_t>(n);
        }
    }

private:
    bool acceptClient()
    {
        for (;;) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client >= 0) {
                m_client = client;
                return true;
            }
            // ECONNABORTED means that one client gave up while queued; the listener still works.
            if (errno != EINTR && errno != ECONNABORTED)
                return false;
        }
    }

    // Clearing the buffer keeps one client's leftover lines, whole or partial, from being read as
    // the next one's requests.
    void closeClient()
    {
        if (m_client >= 0)
            ::close(m_client);
        m_client = -1;
        m_buffer.clear();
    }

    int m_listener;
    int m_client = -1;
    LineBuffer m_buffer{RequestLine::kMaxBytes};
};

} // namespace

std::unique_ptr<LineChannel> makeTcpChannel(int port, int* boundPort)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return nullptr;
    // Lets a restarted driver bind its port again while old connections linger in TIME_WAIT.
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The calls run in this order and stop at the first failure. getsockname overwrites `address`,
    // so for port 0 it then holds the port the system picked.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 4) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        return nullptr;
    }
    if (boundPort)
        *boundPort = ntohs(address.sin_port);
    // The channel owns the listener from here and closes it in its destructor.
    return std::make_unique<TcpChannel>(listener);
}

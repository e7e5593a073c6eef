// The Socket.IO client: Engine.IO 4 over a WebSocket, websocket transport
// only. Beast parses the HTTP upgrade's response; the WebSocket frames after
// it are ours (WebSocketFrames.h). Every socket operation runs on one shared
// network thread; everything the delegate hears is posted to the engine
// thread. This is the only file that includes Beast (it compiles slowly).
#include "engine/network/SocketIO.h"

#include "engine/base/TaskQueue.h"
#include "engine/network/SocketIOPackets.h"
#include "engine/network/WebSocketFrames.h"

// Boost 1.74 uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
// The handshake's key and the accept value the server must answer with.
#include <boost/beast/websocket/detail/hybi13.hpp>

#include <sys/socket.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace engine {

namespace sio_detail {

constexpr auto kOpenTimeout = std::chrono::seconds(10);
constexpr const char* kTarget = "/socket.io/?EIO=4&transport=websocket";
// How long our close frame waits for the server's answer, and our answer to
// the server's close for its write, before the socket is shut anyway.
constexpr auto kCloseWait = std::chrono::seconds(2);
// One read takes up to this much; a larger frame grows the buffer.
constexpr size_t kReadChunk = 64 * 1024;
// Long enough to gather a hundred events or more of a burst in one read, so
// the wake-ups, reads and acknowledgements of a burst cost little per event;
// short next to a frame of the engine, which sees the reports only once a
// frame anyway.
constexpr auto kBurstPause = std::chrono::microseconds(1000);
// A read this large held several events.
constexpr size_t kBurstBytes = 256;
// While a read waits out a pause, the socket's low-water mark keeps each
// packet of the burst from waking the thread only to be left unread; a pause
// gathers less than this even from a fast server (and the kernel keeps the
// mark below half the receive buffer).
constexpr int kBurstLowWater = 32 * 1024;

// The one network thread, started with the first connection and joined by
// `SocketIO::stopNetworkThread` (or at exit). Sessions it still holds then are
// destroyed with the io_context; the engine thread only has weak references
// to them.
class NetworkThread {
public:
    static asio::io_context& io()
    {
        auto& thread = current();
        if (!thread)
            thread = std::make_unique<NetworkThread>();
        return thread->m_io;
    }
    static void stop() { current().reset(); }

    NetworkThread()
        : m_io(1)
        , m_guard(asio::make_work_guard(m_io))
    {
        m_thread = std::thread([this] {
            for (;;) {
                try {
                    m_io.run();
                    return;
                } catch (const std::exception&) {
                    // A handler threw (out of memory); keep serving the others.
                }
            }
        });
    }
    ~NetworkThread()
    {
        m_guard.reset();
        m_io.stop();
        m_thread.join();
    }

private:
    static std::unique_ptr<NetworkThread>& current()
    {
        // Made first, so the queue is destroyed after this thread has been
        // joined at exit.
        engineThreadQueue();
        static std::unique_ptr<NetworkThread> thread;
        return thread;
    }

    asio::io_context m_io;
    asio::executor_work_guard<asio::io_context::executor_type> m_guard;
    std::thread m_thread;
};

struct Endpoint {
    std::string host;
    std::string port;
};

// "http://host:port[/...]", "ws://..." or "host:port". No TLS.
std::optional<Endpoint> parseUri(std::string_view uri)
{
    for (std::string_view scheme : {"http://", "ws://"}) {
        if (uri.substr(0, scheme.size()) == scheme) {
            uri.remove_prefix(scheme.size());
            break;
        }
    }
    if (uri.find("://") != std::string_view::npos)
        return std::nullopt;
    uri = uri.substr(0, uri.find_first_of("/?#"));

    Endpoint endpoint;
    std::string_view portText;
    if (!uri.empty() && uri.front() == '[') {
        const size_t close = uri.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        endpoint.host = std::string(uri.substr(1, close - 1));
        std::string_view rest = uri.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return std::nullopt;
            portText = rest.substr(1);
        }
    } else {
        const size_t colon = uri.rfind(':');
        endpoint.host = std::string(uri.substr(0, colon));
        if (colon != std::string_view::npos)
            portText = uri.substr(colon + 1);
    }
    if (endpoint.host.empty())
        return std::nullopt;
    if (portText.empty()) {
        endpoint.port = "80";
    } else {
        if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        const int port = std::stoi(std::string(portText));
        if (port < 1 || port > 65535)
            return std::nullopt;
        endpoint.port = std::string(portText);
    }
    return endpoint;
}

enum class Report { Connect, Message, Event, Close, Error };

// Reports on their way from the network thread to the engine thread.
struct Mailbox {
    struct Item {
        Report report;
        std::string name;
        std::string data;
    };
    std::mutex mutex;
    std::vector<Item> items;
    bool taskPosted = false;
};

// One connection, driven on the network thread. After the HTTP upgrade the
// session frames the WebSocket itself on the TCP socket: one read takes
// whatever has arrived, and every complete frame in it is handled before the
// next read, so a burst of events costs one completion, not one per event.
class Session : public std::enable_shared_from_this<Session>, private ws::FrameSink {
public:
    Session(asio::io_context& io, SIOClient* client, TaskOwner::Handle owner, std::string uri)
        : m_resolver(io)
        , m_socket(io)
        , m_pause(io)
        , m_openTimer(io)
        , m_pingTimer(io)
        , m_closeTimer(io)
        , m_random(std::random_device{}())
        , m_client(client)
        , m_owner(std::move(owner))
        , m_uri(std::move(uri))
    {
    }

    asio::any_io_executor executor() { return m_socket.get_executor(); }

    void start();
    // Any thread: writes the event at once when nothing is queued ahead of
    // it, sparing the round through the network thread; false when it must
    // go that way (`queueSend`).
    bool trySendNow(std::string_view packet);
    // Any thread: hands the event to the network thread, which sends it in
    // turn (`send`).
    void queueSend(std::string packet);
    // An event frame from `emit`. Held back until the namespace is connected.
    void send(std::string packet);
    // `disconnect`: leave the namespace, drain the queue, close.
    void close();

private:
    enum class Phase { Resolving, Connecting, Handshaking, AwaitingOpen, AwaitingNamespace, Open, Done };
    // How the socket goes once the end is reported: at once, or after our
    // answer to the server's close frame has been written.
    enum class Teardown { Now, AfterCloseAnswer };

    void onResolved(const beast::error_code& error, const tcp::resolver::results_type& results);
    void onConnected(const beast::error_code& error);
    void onUpgradeWritten(const beast::error_code& error);
    void onUpgradeRead(const beast::error_code& error);
    std::optional<std::string> upgradeProblem() const;

    enum class ReadKind { Wait, TryAtOnce };
    void readNext();
    void readNow(ReadKind kind);
    void setLowWater(int bytes);
    void onRead(const beast::error_code& error, size_t bytes);
    void handleReceived();
    bool onMessage(ws::Opcode opcode, std::string_view payload) override;
    bool onControl(ws::Opcode opcode, std::string_view payload) override;
    void handlePacket(std::string_view packet);
    void handleSocketIOPacket(std::string_view packet);
    void armPingTimer();

    void queuePacket(std::string_view packet);
    void queueFrame(ws::Opcode opcode, std::string_view payload);
    void sendClose(std::string_view payload);
    void writeNext();
    void onWritten(const beast::error_code& error);

    void allowDirectSends(bool allowed);
    void finish(Report report, std::string message = {}, Teardown teardown = Teardown::Now);
    void shutSocket();
    void report(Report report, std::string name = {}, std::string data = {});
    void flushReports();
    // Engine thread, while the owner has the client.
    static void deliver(SIOClient* client, const Mailbox::Item& item);

    tcp::resolver m_resolver;
    tcp::socket m_socket;
    asio::steady_timer m_pause;
    asio::steady_timer m_openTimer;
    asio::steady_timer m_pingTimer;
    asio::steady_timer m_closeTimer;
    std::chrono::milliseconds m_pingWindow{45000};

    std::string m_upgradeRequest;
    std::string m_expectedAccept;
    beast::flat_buffer m_upgradeBuffer;
    http::response_parser<http::empty_body> m_upgradeParser;

    ws::FrameReader m_reader;
    std::string m_received; // m_receivedBytes of data, then room for a read
    size_t m_receivedBytes = 0;
    bool m_paceNextRead = false;
    bool m_lowWaterRaised = false;

    // Guards what the sending side shares with the threads that emit: the
    // queue, the write in flight, the masks, and whether a frame may go
    // straight to the socket.
    std::mutex m_writeMutex;
    std::mt19937 m_random; // the masks only stop proxies from reading our frames as requests
    std::string m_outgoing; // framed, waiting for the write in flight
    std::string m_writing;  // the write in flight; the network thread's alone
    bool m_writeInFlight = false;
    // Open, not closing, and the socket is this descriptor.
    bool m_directSends = false;
    int m_directSocket = -1;
    size_t m_queuedSends = 0; // events on their way through the network thread
    std::vector<std::string> m_heldEmits;

    std::shared_ptr<Mailbox> m_mailbox = std::make_shared<Mailbox>();
    std::vector<Mailbox::Item> m_batch;
    bool m_batching = false; // reports of one read go to the engine together

    Phase m_phase = Phase::Resolving;
    bool m_closeRequested = false; // by us: the end is a close, not an error
    bool m_closeSent = false;      // our close frame is queued or written
    SIOClient* m_client; // engine thread only, and only while m_owner is there
    TaskOwner::Handle m_owner;
    std::string m_uri;
    std::string m_hostHeader;
};

void Session::report(Report kind, std::string name, std::string data)
{
    m_batch.push_back(Mailbox::Item{kind, std::move(name), std::move(data)});
    if (!m_batching)
        flushReports();
}

// A burst of events costs one lock and at most one engine-queue task: reports
// wait in the mailbox, and only the first batch into an empty mailbox posts
// the task that delivers them all, in order.
void Session::flushReports()
{
    if (m_batch.empty())
        return;
    {
        std::lock_guard lock(m_mailbox->mutex);
        const bool post = !m_mailbox->taskPosted;
        m_mailbox->taskPosted = true;
        if (m_mailbox->items.empty())
            m_mailbox->items.swap(m_batch);
        else
            std::move(m_batch.begin(), m_batch.end(), std::back_inserter(m_mailbox->items));
        m_batch.clear();
        if (!post)
            return;
    }
    m_owner.post([client = m_client, owner = m_owner, mailbox = m_mailbox] {
        std::vector<Mailbox::Item> items;
        {
            std::lock_guard lock(mailbox->mutex);
            items.swap(mailbox->items);
            mailbox->taskPosted = false;
        }
        // The delegate may let the client go inside any callback.
        for (const auto& item : items) {
            if (owner.ownerGone())
                return;
            deliver(client, item);
        }
    });
}

void Session::deliver(SIOClient* client, const Mailbox::Item& item)
{
    if (client->m_finished)
        return;
    SIODelegate* delegate = client->m_delegate;
    switch (item.report) {
    case Report::Connect:
        client->m_connected = true;
        {
            const TaskOwner::Handle owner = client->m_tasks.handle();
            delegate->onConnect(client);
            if (!owner.ownerGone() && !client->m_finished)
                delegate->fireEventToScript(client, "connect", "");
        }
        break;
    case Report::Message:
        delegate->onMessage(client, item.data);
        break;
    case Report::Event:
        delegate->fireEventToScript(client, item.name, item.data);
        break;
    case Report::Close:
    case Report::Error:
        client->m_finished = true;
        client->m_connected = false;
        if (item.report == Report::Close)
            delegate->onClose(client);
        else
            delegate->onError(client, item.data);
        break;
    }
}

void Session::start()
{
    const auto endpoint = parseUri(m_uri);
    if (!endpoint) {
        finish(Report::Error, "unusable address: " + m_uri);
        return;
    }
    m_hostHeader = endpoint->host + ":" + endpoint->port;

    // One deadline for everything up to the namespace's connect.
    m_openTimer.expires_after(kOpenTimeout);
    m_openTimer.async_wait([self = shared_from_this()](const beast::error_code& error) {
        if (!error && self->m_phase != Phase::Open && self->m_phase != Phase::Done)
            self->finish(Report::Error, "connection timed out");
    });
    m_resolver.async_resolve(
        endpoint->host, endpoint->port,
        [self = shared_from_this()](const beast::error_code& error, const tcp::resolver::results_type& results) {
        self->onResolved(error, results);
        });
}

void Session::onResolved(const beast::error_code& error, const tcp::resolver::results_type& results)
{
    if (m_phase == Phase::Done)
        return;
    if (error) {
        finish(Report::Error, "address not found: " + error.message());
        return;
    }
    m_phase = Phase::Connecting;
    // The open timer bounds the connect too.
    asio::async_connect(m_socket, results,
                        [self = shared_from_this()](const beast::error_code& connectError, const tcp::endpoint&) {
        self->onConnected(connectError);
    });
}

void Session::onConnected(const beast::error_code& error)
{
    if (m_phase == Phase::Done)
        return;
    if (error) {
        finish(Report::Error, "connect failed: " + error.message());
        return;
    }
    m_phase = Phase::Handshaking;
    beast::error_code ignored;
    m_socket.set_option(tcp::no_delay(true), ignored);
    m_socket.non_blocking(true, ignored);

    websocket::detail::sec_ws_key_type key;
    websocket::detail::make_sec_ws_key(key);
    websocket::detail::sec_ws_accept_type accept;
    websocket::detail::make_sec_ws_accept(accept, key);
    m_expectedAccept = std::string(accept.data(), accept.size());
    m_upgradeRequest = std::string("GET ") + kTarget + " HTTP/1.1\r\n" + "Host: " + m_hostHeader + "\r\n"
        + "Upgrade: websocket\r\n" + "Connection: Upgrade\r\n" + "Sec-WebSocket-Key: "
        + std::string(key.data(), key.size()) + "\r\n" + "Sec-WebSocket-Version: 13\r\n" + "\r\n";
    asio::async_write(m_socket, asio::buffer(m_upgradeRequest),
                      [self = shared_from_this()](const beast::error_code& writeError, size_t) {
        self->onUpgradeWritten(writeError);
    });
}

void Session::onUpgradeWritten(const beast::error_code& error)
{
    if (m_phase == Phase::Done)
        return;
    if (error) {
        finish(Report::Error, "handshake failed: " + error.message());
        return;
    }
    // The header decides. A refusal's body may run to the end of a
    // connection that the server keeps open, so it is never waited for.
    http::async_read_header(m_socket, m_upgradeBuffer, m_upgradeParser,
                            [self = shared_from_this()](const beast::error_code& readError, size_t) {
        self->onUpgradeRead(readError);
    });
}

std::optional<std::string> Session::upgradeProblem() const
{
    const auto& response = m_upgradeParser.get();
    if (response.result() != http::status::switching_protocols)
        return "status " + std::to_string(response.result_int());
    if (!beast::iequals(response[http::field::upgrade], "websocket"))
        return std::string("no websocket upgrade");
    if (!http::token_list(response[http::field::connection]).exists("upgrade"))
        return std::string("no connection upgrade");
    if (response[http::field::sec_websocket_accept] != m_expectedAccept)
        return std::string("wrong Sec-WebSocket-Accept");
    // We offered no extension and no subprotocol; a server that picks one
    // would frame what we cannot read.
    if (response.count(http::field::sec_websocket_extensions) || response.count(http::field::sec_websocket_protocol))
        return std::string("unrequested extension or subprotocol");
    return std::nullopt;
}

void Session::onUpgradeRead(const beast::error_code& error)
{
    if (m_phase == Phase::Done)
        return;
    if (error) {
        finish(Report::Error, "handshake failed: " + error.message());
        return;
    }
    if (auto problem = upgradeProblem()) {
        finish(Report::Error, "handshake failed: " + *problem);
        return;
    }
    m_phase = Phase::AwaitingOpen;
    // The server may have sent its first frames right behind the response.
    const auto early = m_upgradeBuffer.data();
    m_received.resize(std::max(kReadChunk, early.size() + kReadChunk));
    std::memcpy(m_received.data(), early.data(), early.size());
    m_receivedBytes = early.size();
    m_upgradeBuffer = beast::flat_buffer();
    handleReceived();
    if (m_phase != Phase::Done)
        readNext();
}

// A server that emits a burst writes every event as its own small packet; a
// reader that keeps up with it pays a wake-up and a read for every one or
// two. When a read shows that more is already on its way, the next one waits
// a moment so that it takes many events at once. A lone event (a reply, a
// ping) finds the read armed at once, so its latency does not change; the
// engine thread sees reports once a frame anyway, far less often than the
// pause.
void Session::readNext()
{
    if (!m_paceNextRead) {
        readNow(ReadKind::Wait);
        return;
    }
    m_paceNextRead = false;
    setLowWater(kBurstLowWater);
    m_pause.expires_after(kBurstPause);
    m_pause.async_wait([self = shared_from_this()](const beast::error_code&) {
        if (self->m_phase != Phase::Done)
            self->readNow(ReadKind::TryAtOnce);
    });
}

void Session::readNow(ReadKind kind)
{
    // Room for a whole read behind what is kept of a frame still arriving.
    if (m_received.size() - m_receivedBytes < kReadChunk)
        m_received.resize(m_receivedBytes + kReadChunk);
    const auto room = asio::buffer(m_received.data() + m_receivedBytes, m_received.size() - m_receivedBytes);
    // After a pause in a burst the data is almost always there: reading it
    // here saves a trip through the reactor and the io_context's queue. The
    // socket is non-blocking, so an empty one falls back to waiting.
    if (kind == ReadKind::TryAtOnce) {
        beast::error_code error;
        const size_t bytes = m_socket.read_some(room, error);
        if (error != asio::error::would_block && error != asio::error::try_again) {
            onRead(error, bytes);
            return;
        }
    }
    // Waiting for the next packet: the first byte must wake us.
    setLowWater(1);
    m_socket.async_read_some(room, [self = shared_from_this()](const beast::error_code& error, size_t bytes) {
        self->onRead(error, bytes);
    });
}

// A non-blocking read takes whatever has arrived whatever the mark; only the
// wake-ups change. Set only when it changes: one call at each end of a burst.
void Session::setLowWater(int bytes)
{
    const bool raise = bytes > 1;
    if (raise == m_lowWaterRaised)
        return;
    m_lowWaterRaised = raise;
    beast::error_code ignored;
    m_socket.set_option(asio::socket_base::receive_low_watermark(bytes), ignored);
}

void Session::onRead(const beast::error_code& error, size_t bytes)
{
    if (m_phase == Phase::Done)
        return;
    if (error) {
        if (m_closeRequested)
            finish(Report::Close);
        else
            finish(Report::Error, "connection lost: " + error.message());
        return;
    }
    // A full buffer means more is waiting: read on without a pause.
    if (m_receivedBytes + bytes < m_received.size()) {
        beast::error_code ignored;
        m_paceNextRead = bytes >= kBurstBytes || m_socket.available(ignored) > 0;
    }
    m_receivedBytes += bytes;
    handleReceived();
    if (m_phase != Phase::Done)
        readNext();
}

void Session::handleReceived()
{
    m_batching = true;
    const auto result = m_reader.read(std::string_view(m_received.data(), m_receivedBytes), *this);
    if (result.error != ws::FrameError::None) {
        finish(Report::Error, "protocol error: " + std::string(ws::describe(result.error)));
    } else if (m_phase != Phase::Done) {
        m_receivedBytes -= result.consumed;
        std::memmove(m_received.data(), m_received.data() + result.consumed, m_receivedBytes);
    }
    m_batching = false;
    flushReports();
}

bool Session::onMessage(ws::Opcode opcode, std::string_view payload)
{
    // Engine.IO sends its packets as text; binary frames carry attachments,
    // which the game never uses.
    if (opcode == ws::Opcode::Text)
        handlePacket(payload);
    return m_phase != Phase::Done;
}

bool Session::onControl(ws::Opcode opcode, std::string_view payload)
{
    switch (opcode) {
    case ws::Opcode::Ping:
        queueFrame(ws::Opcode::Pong, payload);
        return true;
    case ws::Opcode::Close:
        if (m_closeSent) {
            finish(Report::Close); // the answer to ours
        } else {
            // Echo the server's status code, as the protocol suggests.
            {
                std::lock_guard lock(m_writeMutex);
                m_outgoing.clear();
            }
            sendClose(payload.substr(0, 2));
            finish(Report::Close, {}, Teardown::AfterCloseAnswer);
        }
        return false;
    default:
        return true; // a pong: we never ping
    }
}

void Session::handlePacket(std::string_view packet)
{
    if (packet.empty())
        return;
    const char type = packet.front();
    packet.remove_prefix(1);
    switch (type) {
    case '0': {
        if (m_phase != Phase::AwaitingOpen)
            return;
        const auto open = sio::parseOpen(packet);
        if (!open) {
            finish(Report::Error, "handshake failed: unreadable open packet");
            return;
        }
        m_pingWindow = std::chrono::milliseconds(open->pingIntervalMs) + std::chrono::milliseconds(open->pingTimeoutMs);
        armPingTimer();
        m_phase = Phase::AwaitingNamespace;
        queuePacket("40");
        return;
    }
    case '1':
        finish(Report::Close);
        return;
    case '2': {
        armPingTimer();
        std::string pong = "3";
        pong.append(packet);
        queuePacket(pong);
        return;
    }
    case '4':
        handleSocketIOPacket(packet);
        return;
    default:
        return; // pong, upgrade, noop: nothing to do over a websocket
    }
}

void Session::handleSocketIOPacket(std::string_view packet)
{
    if (packet.empty())
        return;
    const char type = packet.front();
    packet.remove_prefix(1);
    const bool defaultNamespace = packet.empty() || packet.front() != '/' || packet.substr(0, 2) == "/,";
    switch (type) {
    case '0':
        if (m_phase != Phase::AwaitingNamespace || !defaultNamespace)
            return;
        m_phase = Phase::Open;
        m_openTimer.cancel();
        report(Report::Connect);
        for (const std::string& packetText : m_heldEmits)
            queuePacket(packetText);
        m_heldEmits.clear();
        allowDirectSends(true);
        return;
    case '1':
        if (defaultNamespace)
            finish(Report::Close);
        return;
    case '2':
        if (m_phase != Phase::Open)
            return;
        if (auto event = sio::parseEvent(packet)) {
            if (event->name == "message")
                report(Report::Message, {}, std::move(event->firstArgument));
            else
                report(Report::Event, std::move(event->name), std::move(event->firstArgument));
        }
        return;
    case '4':
        if (defaultNamespace)
            finish(Report::Error, "connection refused by the server: " + std::string(packet));
        return;
    default:
        return; // acks and binary packets are not used by the game
    }
}

void Session::armPingTimer()
{
    m_pingTimer.expires_after(m_pingWindow);
    m_pingTimer.async_wait([self = shared_from_this()](const beast::error_code& error) {
        if (!error && self->m_phase != Phase::Done)
            self->finish(Report::Error, "ping timeout");
    });
}

void Session::send(std::string packet)
{
    if (m_phase == Phase::Done || m_closeRequested)
        return;
    if (m_phase != Phase::Open) {
        m_heldEmits.push_back(std::move(packet));
        return;
    }
    queuePacket(packet);
}

bool Session::trySendNow(std::string_view packet)
{
    std::lock_guard lock(m_writeMutex);
    if (!m_directSends || m_queuedSends > 0 || m_writeInFlight || !m_outgoing.empty())
        return false;
    std::string frame;
    ws::appendClientFrame(frame, ws::Opcode::Text, packet, std::bit_cast<ws::Mask>(static_cast<uint32_t>(m_random())));
    const ssize_t sent = ::send(m_directSocket, frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent == static_cast<ssize_t>(frame.size()))
        return true;
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        return false; // the network thread's write meets the error and reports it
    // The socket's buffer is full: the rest waits in the queue, ahead of
    // anything emitted later, for the network thread to write.
    m_outgoing.assign(frame, sent > 0 ? static_cast<size_t>(sent) : 0);
    ++m_queuedSends;
    asio::post(executor(), [self = shared_from_this()] {
        {
            std::lock_guard lock(self->m_writeMutex);
            --self->m_queuedSends;
        }
        self->writeNext();
    });
    return true;
}

void Session::queueSend(std::string packet)
{
    {
        std::lock_guard lock(m_writeMutex);
        ++m_queuedSends;
    }
    asio::post(executor(), [self = shared_from_this(), packet = std::move(packet)]() mutable {
        {
            std::lock_guard lock(self->m_writeMutex);
            --self->m_queuedSends;
        }
        self->send(std::move(packet));
    });
}

void Session::allowDirectSends(bool allowed)
{
    std::lock_guard lock(m_writeMutex);
    m_directSends = allowed && m_socket.is_open();
    m_directSocket = m_directSends ? m_socket.native_handle() : -1;
}

void Session::close()
{
    if (m_phase == Phase::Done || m_closeRequested)
        return;
    m_closeRequested = true;
    allowDirectSends(false);
    m_heldEmits.clear();
    switch (m_phase) {
    case Phase::Resolving:
    case Phase::Connecting:
    case Phase::Handshaking:
        finish(Report::Close);
        return;
    case Phase::Open:
        queuePacket("41");
        [[fallthrough]];
    default:
        // Behind everything queued, so the queue drains first.
        sendClose(ws::closePayload(ws::kCloseNormal));
        m_closeTimer.expires_after(kCloseWait);
        m_closeTimer.async_wait([self = shared_from_this()](const beast::error_code& error) {
            if (!error)
                self->finish(Report::Close);
        });
        return;
    }
}

void Session::queuePacket(std::string_view packet)
{
    queueFrame(ws::Opcode::Text, packet);
}

// After our close frame nothing more may follow it.
void Session::queueFrame(ws::Opcode opcode, std::string_view payload)
{
    if (m_phase == Phase::Done || m_closeSent)
        return;
    {
        std::lock_guard lock(m_writeMutex);
        ws::appendClientFrame(m_outgoing, opcode, payload, std::bit_cast<ws::Mask>(static_cast<uint32_t>(m_random())));
    }
    writeNext();
}

void Session::sendClose(std::string_view payload)
{
    if (m_closeSent)
        return;
    {
        std::lock_guard lock(m_writeMutex);
        m_directSends = false; // nothing may follow the close frame
        ws::appendClientFrame(m_outgoing, ws::Opcode::Close, payload,
                              std::bit_cast<ws::Mask>(static_cast<uint32_t>(m_random())));
    }
    m_closeSent = true;
    writeNext();
}

// One write in flight at a time. Frames queued meanwhile are joined and go
// out together in the next write, in order.
void Session::writeNext()
{
    {
        std::lock_guard lock(m_writeMutex);
        if (m_writeInFlight || m_outgoing.empty() || !m_socket.is_open())
            return;
        m_writing.swap(m_outgoing);
        m_outgoing.clear();
        m_writeInFlight = true;
    }
    asio::async_write(m_socket, asio::buffer(m_writing),
                      [self = shared_from_this()](const beast::error_code& error, size_t) { self->onWritten(error); });
}

void Session::onWritten(const beast::error_code& error)
{
    bool drained = false;
    {
        std::lock_guard lock(m_writeMutex);
        m_writeInFlight = false;
        drained = m_outgoing.empty();
    }
    m_writing.clear();
    if (m_phase == Phase::Done) {
        // Only our answer to the server's close was still going out.
        if (error || drained)
            shutSocket();
        else
            writeNext();
        return;
    }
    if (error) {
        if (m_closeRequested)
            finish(Report::Close);
        else
            finish(Report::Error, "connection lost: " + error.message());
        return;
    }
    writeNext();
}

void Session::finish(Report kind, std::string message, Teardown teardown)
{
    if (m_phase == Phase::Done)
        return;
    m_phase = Phase::Done;
    allowDirectSends(false);
    // Once we asked to close, whatever ends the connection (a close
    // handshake the server never answers, a time-out) is that close.
    if (m_closeRequested && kind == Report::Error) {
        kind = Report::Close;
        message.clear();
    }
    m_openTimer.cancel();
    m_pingTimer.cancel();
    m_closeTimer.cancel();
    m_pause.cancel();
    m_resolver.cancel();
    m_heldEmits.clear();
    report(kind, {}, std::move(message));
    if (teardown == Teardown::AfterCloseAnswer && m_socket.is_open()) {
        // The answer is queued; a peer that stops reading does not get to
        // hold the socket open.
        m_closeTimer.expires_after(kCloseWait);
        m_closeTimer.async_wait([self = shared_from_this()](const beast::error_code& error) {
            if (!error)
                self->shutSocket();
        });
        return;
    }
    shutSocket();
}

// Outstanding operations end with an error and find the session done.
void Session::shutSocket()
{
    m_closeTimer.cancel();
    m_pause.cancel();
    // Under the lock: no direct send may meet the descriptor closed, or
    // reused by then.
    std::lock_guard lock(m_writeMutex);
    m_directSends = false;
    m_outgoing.clear();
    beast::error_code ignored;
    m_socket.shutdown(tcp::socket::shutdown_both, ignored);
    m_socket.close(ignored);
}

} // namespace sio_detail

SIOClient::SIOClient(std::string uri, SIODelegate& delegate)
    : m_uri(std::move(uri))
    , m_delegate(&delegate)
{
}

SIOClient::~SIOClient()
{
    if (auto session = m_session.lock())
        asio::post(session->executor(), [session] { session->close(); });
}

void SIOClient::emit(const std::string& name, const std::string& payloadText)
{
    auto session = m_session.lock();
    if (m_finished || !session)
        return;
    std::string packet = sio::encodeEvent(name, payloadText);
    if (!session->trySendNow(packet))
        session->queueSend(std::move(packet));
}

void SIOClient::disconnect()
{
    auto session = m_session.lock();
    if (m_finished || !session)
        return;
    asio::post(session->executor(), [session] { session->close(); });
}

bool SIOClient::isConnected() const
{
    return m_connected && !m_finished;
}

SIOClient* SocketIO::connect(const std::string& uri, SIODelegate& delegate)
{
    auto* client = new SIOClient(uri, delegate);
    asio::io_context& io = sio_detail::NetworkThread::io();
    auto session = std::make_shared<sio_detail::Session>(io, client, client->m_tasks.handle(), uri);
    client->m_session = session;
    asio::post(io, [session] { session->start(); });
    return client;
}

void SocketIO::stopNetworkThread()
{
    sio_detail::NetworkThread::stop();
}

} // namespace engine

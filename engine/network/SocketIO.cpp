// The Socket.IO client: Engine.IO 4 over a Beast WebSocket, websocket
// transport only. Every socket operation runs on one shared network thread;
// everything the delegate hears is posted to the engine thread. This is the
// only file that includes Beast (it compiles slowly).
#include "engine/network/SocketIO.h"

#include "engine/base/TaskQueue.h"
#include "engine/network/SocketIOPackets.h"

// Boost 1.74 uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace engine {

namespace sio_detail {

constexpr auto kOpenTimeout = std::chrono::seconds(10);
constexpr const char* kTarget = "/socket.io/?EIO=4&transport=websocket";

// The one network thread, started with the first connection and joined at
// exit. Sessions it still holds then are destroyed with the io_context; they
// only hold weak references to what the engine thread sees.
class NetworkThread {
public:
    static NetworkThread& instance()
    {
        static NetworkThread thread;
        return thread;
    }
    asio::io_context& io() { return m_io; }

private:
    NetworkThread()
        : m_io(1)
        , m_guard(asio::make_work_guard(m_io))
    {
        // Constructed first, so destroyed after this thread has been joined.
        engineThreadQueue();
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
    for (std::string_view scheme : { "http://", "ws://" }) {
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

// The TCP socket under the websocket, pacing its reads during a burst. A
// server that emits a burst writes every event as its own small packet; a
// reader that keeps up with it pays a wake-up and a read for each. When a
// read shows that more is already on its way, the next one waits a moment so
// that it takes many events at once. A lone event (a reply, a ping) finds the
// read armed at once, so its latency does not change; the engine thread sees
// reports once a frame anyway, far less often than the pause.
class PacedSocket {
public:
    using executor_type = tcp::socket::executor_type;

    explicit PacedSocket(asio::io_context& io)
        : m_socket(io)
        , m_pause(io)
    {
    }

    executor_type get_executor() { return m_socket.get_executor(); }
    tcp::socket& socket() { return m_socket; }

    template <typename Buffers, typename Handler>
    auto async_read_some(const Buffers& buffers, Handler&& handler)
    {
        return asio::async_initiate<Handler, void(beast::error_code, size_t)>(
            [this](auto completion, const Buffers& target) {
                if (!m_paceNextRead) {
                    readNow(target, std::move(completion));
                    return;
                }
                m_paceNextRead = false;
                m_pause.expires_after(kBurstPause);
                m_pause.async_wait([this, target, completion = std::move(completion)](const beast::error_code&) mutable {
                    readNow(target, std::move(completion));
                });
            },
            handler, buffers);
    }

    template <typename Buffers, typename Handler>
    auto async_write_some(const Buffers& buffers, Handler&& handler)
    {
        return m_socket.async_write_some(buffers, std::forward<Handler>(handler));
    }

    // Ends a pause early, so that a closing socket's read fails at once.
    void cancel() { m_pause.cancel(); }

private:
    // Long enough to gather a few dozen events of a burst, short next to a
    // frame of the engine.
    static constexpr auto kBurstPause = std::chrono::microseconds(200);
    // A read this large held several events.
    static constexpr size_t kBurstBytes = 256;

    template <typename Buffers, typename Completion>
    void readNow(const Buffers& target, Completion completion)
    {
        const size_t wanted = asio::buffer_size(target);
        m_socket.async_read_some(target, [this, wanted, completion = std::move(completion)](const beast::error_code& error, size_t bytes) mutable {
            // A full buffer means more is waiting: read on without a pause.
            if (!error && bytes < wanted) {
                beast::error_code ignored;
                m_paceNextRead = bytes >= kBurstBytes || m_socket.available(ignored) > 0;
            }
            completion(error, bytes);
        });
    }

    tcp::socket m_socket;
    asio::steady_timer m_pause;
    bool m_paceNextRead = false;
};

template <typename Handler>
void async_teardown(beast::role_type role, PacedSocket& socket, Handler&& handler)
{
    socket.cancel();
    websocket::async_teardown(role, socket.socket(), std::forward<Handler>(handler));
}

// What Beast calls when one of its own time-outs expires.
inline void beast_close_socket(PacedSocket& socket)
{
    socket.cancel();
    beast::error_code ignored;
    socket.socket().close(ignored);
}

inline void teardown(beast::role_type role, PacedSocket& socket, beast::error_code& error)
{
    socket.cancel();
    websocket::teardown(role, socket.socket(), error);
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

class Session;

} // namespace sio_detail

// What the engine thread knows of a connection. Only the engine thread reads
// or writes it; the session reaches it through a weak reference, so that the
// owner letting go of the client ends every callback.
struct SIOClient::Shared {
    SIOClient* client = nullptr;     // null once the owner let go
    SIODelegate* delegate = nullptr; // not owned; outlives the client
    bool connected = false;
    bool finished = false; // onClose or onError was delivered
    std::shared_ptr<sio_detail::Session> session;
};

namespace sio_detail {

void deliver(const std::weak_ptr<SIOClient::Shared>& weak, Report report, const std::string& name, const std::string& data)
{
    const auto shared = weak.lock();
    if (!shared || shared->finished || !shared->client || !shared->delegate)
        return;
    // The delegate may let the client go inside any callback: read first.
    SIOClient* client = shared->client;
    SIODelegate* delegate = shared->delegate;
    switch (report) {
    case Report::Connect:
        shared->connected = true;
        delegate->onConnect(client);
        if (shared->client && !shared->finished)
            delegate->fireEventToScript(client, "connect", "");
        break;
    case Report::Message:
        delegate->onMessage(client, data);
        break;
    case Report::Event:
        delegate->fireEventToScript(client, name, data);
        break;
    case Report::Close:
    case Report::Error:
        shared->finished = true;
        shared->connected = false;
        shared->session.reset();
        if (report == Report::Close)
            delegate->onClose(client);
        else
            delegate->onError(client, data);
        break;
    }
}

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(asio::io_context& io, std::weak_ptr<SIOClient::Shared> shared, std::string uri)
        : m_resolver(io)
        , m_ws(io)
        , m_openTimer(io)
        , m_pingTimer(io)
        , m_shared(std::move(shared))
        , m_uri(std::move(uri))
    {
    }

    asio::any_io_executor executor() { return m_ws.get_executor(); }

    void start();
    // An event frame from `emit`. Held back until the namespace is connected.
    void send(std::string frame);
    // `disconnect`: leave the namespace, drain the queue, close.
    void close();

private:
    enum class Phase { Resolving, Connecting, Handshaking, AwaitingOpen, AwaitingNamespace, Open, Done };

    void onResolved(const beast::error_code& error, const tcp::resolver::results_type& results);
    void onConnected(const beast::error_code& error);
    void onHandshake(const beast::error_code& error);
    void readNext();
    void onRead(const beast::error_code& error);
    void handlePacket(std::string_view packet);
    void handleSocketIOPacket(std::string_view packet);
    void armPingTimer();
    void queueWrite(std::string frame);
    void writeNext();
    void finish(Report report, std::string message = {});
    void report(Report report, std::string name = {}, std::string data = {});

    tcp::resolver m_resolver;
    websocket::stream<PacedSocket> m_ws;
    std::shared_ptr<Mailbox> m_mailbox = std::make_shared<Mailbox>();
    beast::flat_buffer m_readBuffer;
    asio::steady_timer m_openTimer;
    asio::steady_timer m_pingTimer;
    std::chrono::milliseconds m_pingWindow { 45000 };
    std::deque<std::string> m_writeQueue;
    std::vector<std::string> m_heldEmits;
    Phase m_phase = Phase::Resolving;
    bool m_writing = false;
    bool m_closeRequested = false; // by us: the end is a close, not an error
    bool m_closeQueued = false;    // close the websocket once the queue drains
    bool m_closing = false;        // async_close started
    std::weak_ptr<SIOClient::Shared> m_shared;
    std::string m_uri;
    std::string m_hostHeader;
};

// A burst of events costs one engine-queue task, not one each: reports wait
// in the mailbox, and only the first one into an empty mailbox posts the task
// that delivers them all, in order.
void Session::report(Report kind, std::string name, std::string data)
{
    {
        std::lock_guard lock(m_mailbox->mutex);
        m_mailbox->items.push_back(Mailbox::Item { kind, std::move(name), std::move(data) });
        if (m_mailbox->taskPosted)
            return;
        m_mailbox->taskPosted = true;
    }
    runOnEngineThread([weak = m_shared, mailbox = m_mailbox] {
        std::vector<Mailbox::Item> items;
        {
            std::lock_guard lock(mailbox->mutex);
            items.swap(mailbox->items);
            mailbox->taskPosted = false;
        }
        for (const auto& item : items)
            deliver(weak, item.report, item.name, item.data);
    });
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
    m_resolver.async_resolve(endpoint->host, endpoint->port,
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
    asio::async_connect(m_ws.next_layer().socket(), results,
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
    m_ws.next_layer().socket().set_option(tcp::no_delay(true), ignored);
    // Engine.IO pings keep the connection alive; Beast's own time-outs only
    // bound the opening and closing handshakes.
    websocket::stream_base::timeout timeouts {};
    timeouts.handshake_timeout = kOpenTimeout;
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    m_ws.set_option(timeouts);
    m_ws.async_handshake(m_hostHeader, kTarget, [self = shared_from_this()](const beast::error_code& handshakeError) {
        self->onHandshake(handshakeError);
    });
}

void Session::onHandshake(const beast::error_code& error)
{
    if (m_phase == Phase::Done)
        return;
    if (error) {
        finish(Report::Error, "handshake failed: " + error.message());
        return;
    }
    m_phase = Phase::AwaitingOpen;
    m_ws.text(true);
    if (m_closeRequested) {
        m_closeQueued = true;
        writeNext();
    }
    readNext();
}

void Session::readNext()
{
    m_ws.async_read(m_readBuffer, [self = shared_from_this()](const beast::error_code& error, size_t) {
        self->onRead(error);
    });
}

void Session::onRead(const beast::error_code& error)
{
    if (m_phase == Phase::Done)
        return;
    if (error) {
        if (m_closeRequested || error == websocket::error::closed)
            finish(Report::Close);
        else
            finish(Report::Error, "connection lost: " + error.message());
        return;
    }
    // A flat buffer holds the message in one piece: read it in place.
    const auto data = m_readBuffer.data();
    handlePacket(std::string_view(static_cast<const char*>(data.data()), data.size()));
    m_readBuffer.consume(m_readBuffer.size());
    if (m_phase != Phase::Done)
        readNext();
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
        if (!m_closeRequested)
            queueWrite("40");
        return;
    }
    case '1':
        finish(Report::Close);
        return;
    case '2':
        armPingTimer();
        queueWrite("3" + std::string(packet));
        return;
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
        for (std::string& frame : m_heldEmits)
            queueWrite(std::move(frame));
        m_heldEmits.clear();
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

void Session::send(std::string frame)
{
    if (m_phase == Phase::Done || m_closeRequested)
        return;
    if (m_phase != Phase::Open) {
        m_heldEmits.push_back(std::move(frame));
        return;
    }
    queueWrite(std::move(frame));
}

void Session::close()
{
    if (m_phase == Phase::Done || m_closeRequested)
        return;
    m_closeRequested = true;
    m_heldEmits.clear();
    switch (m_phase) {
    case Phase::Resolving:
    case Phase::Connecting:
        finish(Report::Close);
        return;
    case Phase::Handshaking:
        return; // closed as soon as the handshake ends
    case Phase::Open:
        queueWrite("41");
        [[fallthrough]];
    default:
        m_closeQueued = true;
        writeNext();
        return;
    }
}

void Session::queueWrite(std::string frame)
{
    if (m_phase == Phase::Done || m_closeQueued)
        return;
    m_writeQueue.push_back(std::move(frame));
    writeNext();
}

// One write in flight at a time, and the close is a write too: it goes out
// only after the queue has drained.
void Session::writeNext()
{
    if (m_writing || m_closing || m_phase == Phase::Done)
        return;
    if (m_writeQueue.empty()) {
        if (!m_closeQueued)
            return;
        m_closing = true;
        m_ws.async_close(websocket::close_code::normal, [self = shared_from_this()](const beast::error_code& error) {
            // Success ends the pending read with `closed`; a failure ends it
            // here.
            if (error)
                self->finish(Report::Close);
        });
        return;
    }
    m_writing = true;
    m_ws.async_write(asio::buffer(m_writeQueue.front()), [self = shared_from_this()](const beast::error_code& error, size_t) {
        self->m_writing = false;
        if (self->m_phase == Phase::Done)
            return;
        if (error) {
            if (self->m_closeRequested)
                self->finish(Report::Close);
            else
                self->finish(Report::Error, "connection lost: " + error.message());
            return;
        }
        self->m_writeQueue.pop_front();
        self->writeNext();
    });
}

void Session::finish(Report kind, std::string message)
{
    if (m_phase == Phase::Done)
        return;
    m_phase = Phase::Done;
    // Once we asked to close, whatever ends the connection (a close
    // handshake the server never answers, a time-out) is that close.
    if (m_closeRequested && kind == Report::Error) {
        kind = Report::Close;
        message.clear();
    }
    m_openTimer.cancel();
    m_pingTimer.cancel();
    m_resolver.cancel();
    m_writeQueue.clear();
    m_heldEmits.clear();
    report(kind, {}, std::move(message));
    // Outstanding operations end with an error and find the session done.
    beast::error_code ignored;
    m_ws.next_layer().cancel();
    m_ws.next_layer().socket().shutdown(tcp::socket::shutdown_both, ignored);
    m_ws.next_layer().socket().close(ignored);
}

} // namespace sio_detail

SIOClient::SIOClient(std::string uri, std::shared_ptr<Shared> shared)
    : m_uri(std::move(uri))
    , m_shared(std::move(shared))
{
}

SIOClient::~SIOClient()
{
    m_shared->client = nullptr;
    if (auto session = std::move(m_shared->session))
        asio::post(session->executor(), [session] { session->close(); });
}

void SIOClient::emit(const std::string& name, const std::string& payloadText)
{
    if (m_shared->finished || !m_shared->session)
        return;
    auto session = m_shared->session;
    asio::post(session->executor(), [session, frame = sio::encodeEvent(name, payloadText)]() mutable {
        session->send(std::move(frame));
    });
}

void SIOClient::disconnect()
{
    if (m_shared->finished || !m_shared->session)
        return;
    auto session = m_shared->session;
    asio::post(session->executor(), [session] { session->close(); });
}

bool SIOClient::isConnected() const
{
    return m_shared->connected && !m_shared->finished;
}

SIOClient* SocketIO::connect(const std::string& uri, SIODelegate& delegate)
{
    auto shared = std::make_shared<SIOClient::Shared>();
    shared->delegate = &delegate;
    auto* client = new SIOClient(uri, shared);
    shared->client = client;

    asio::io_context& io = sio_detail::NetworkThread::instance().io();
    auto session = std::make_shared<sio_detail::Session>(io, shared, uri);
    shared->session = session;
    asio::post(io, [session] { session->start(); });
    return client;
}

} // namespace engine

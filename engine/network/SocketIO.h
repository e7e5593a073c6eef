#pragma once

#include "engine/base/Ref.h"
#include "engine/base/TaskOwner.h"

#include <memory>
#include <string>

namespace engine {

class SIOClient;
namespace sio_detail {
class Session;
}

// Receives everything a Socket.IO connection reports, always on the engine
// thread. After `onClose` or `onError` (exactly one of them ends a
// connection) the client never calls back again.
class SIODelegate {
public:
    virtual ~SIODelegate() = default;

    // The default namespace is connected. It is also reported right after as
    // the named event "connect" with empty data.
    virtual void onConnect(SIOClient* client) = 0;
    // An event named "message" (what a server's `socket.send(x)` emits), with
    // the JSON text of its argument.
    virtual void onMessage(SIOClient* client, const std::string& data) = 0;
    // The connection ended in order: closed by the server or by `disconnect`.
    virtual void onClose(SIOClient* client) = 0;
    // The connection could not open or broke: refused, handshake failure,
    // lost connection, ping time-out, namespace refused.
    virtual void onError(SIOClient* client, const std::string& error) = 0;
    // A named event. `data` is the JSON text of its first argument as it came
    // on the wire: a string argument keeps its quotes and escapes, an object
    // is its JSON text; empty when the event had no argument.
    virtual void fireEventToScript(SIOClient* client, const std::string& eventName, const std::string& data) = 0;
};

// One Socket.IO connection (Engine.IO 4 over a WebSocket). The network work
// runs on one shared network thread; calls here only queue work for it.
//
// Lifetime: `SocketIO::connect` hands the caller the one reference. The
// owner keeps it as long as it wants to hear from the connection; letting it
// go (`release`) ends the conversation at once, even mid-connect: the
// connection is closed quietly and the delegate is never called again.
class SIOClient : public Ref {
public:
    ~SIOClient() override;

    // Sends `42["name","<payloadText as a JSON string>"]`: the payload is one
    // string argument, whatever it holds. Dropped once the client has closed;
    // queued (and sent in order) while the connection is still opening.
    void emit(const std::string& name, const std::string& payloadText);
    // Leaves the namespace and closes the socket after the queued events are
    // written; `onClose` follows. Nothing happens when already closed.
    void disconnect();

    const std::string& getUri() const { return m_uri; }
    // True between `onConnect` and the end of the connection, as seen on the
    // engine thread.
    bool isConnected() const;

private:
    friend class SocketIO;
    friend class sio_detail::Session;
    SIOClient(std::string uri, SIODelegate& delegate);

    // Engine thread only, like everything the delegate hears.
    std::string m_uri;
    SIODelegate* m_delegate; // not owned; outlives the client
    bool m_connected = false;
    bool m_finished = false; // onClose or onError was delivered
    // The network thread's side of the connection. It lives while it has
    // work pending there, and `emit` and `disconnect` reach it while it does.
    std::weak_ptr<sio_detail::Session> m_session;
    // What the session reports is dropped once the owner let the client go.
    TaskOwner m_tasks;
};

class SocketIO {
public:
    // Opens a connection to "http://host:port" (also "ws://", an optional
    // trailing path is ignored) and returns its client, whose reference
    // belongs to the caller. `delegate` must outlive the client, or the owner
    // must release the client first. A URI that cannot be used still returns
    // a client, which reports `onError` on the next frame.
    static SIOClient* connect(const std::string& uri, SIODelegate& delegate);
    // Ends every connection at once, with no close handshake and no
    // callback, and joins the network thread; the next `connect` starts it
    // again. The engine's teardown calls it before the engine state goes.
    static void stopNetworkThread();
};

} // namespace engine

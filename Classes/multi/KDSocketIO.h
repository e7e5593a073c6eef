#pragma once

#include "engine/network/SocketIO.h"

#include <string>

namespace Json {
class Value;
}

class KDSocketIODelegate;

// The one realtime connection of the process. It opens the connection,
// sends named events with a text argument and hands every callback to one
// delegate, the scene in charge (the waiting room, then the multiplayer
// game). The scenes decide everything; this only forwards.
//
// States: no client; opening (a client, the flag false); connected (the
// flag set by the waiting room once it has seen "connect"). While the flag is
// false, `emit` and `disconnect` do nothing.
class KDSocketIO : public engine::SIODelegate {
public:
    static constexpr const char* kDefaultAddressA = "http://127.0.0.1:3000";
    static constexpr const char* kDefaultAddressB = "http://127.0.0.1:3001";

    static KDSocketIO* getInstance();
    static void releaseInstance();
    // The instance if it exists; never creates it.
    static KDSocketIO* existingInstance();

    // The two realtime server addresses ("http://host:port"), set once at
    // start-up from the deployment's settings. `MemberInfo::IsHomeServerON`
    // picks one: 0 address A, 1 address B.
    static void setServerAddresses(const std::string& addressA, const std::string& addressB);
    static const std::string& getServerAddressA();
    static const std::string& getServerAddressB();

    // The compact JSON text every outgoing object payload is: no spaces,
    // members in ascending key order, a newline at the end.
    static std::string payloadText(const Json::Value& payload);

    ~KDSocketIO() override;
    KDSocketIO(const KDSocketIO&) = delete;
    KDSocketIO& operator=(const KDSocketIO&) = delete;

    void setDelegate(KDSocketIODelegate* delegate) { m_delegate = delegate; }
    // For a scene that goes away: detaches `delegate` if it is still the one
    // in charge. Creates nothing when there is no connection object.
    static void forgetDelegate(const KDSocketIODelegate* delegate);
    KDSocketIODelegate* getDelegate() const { return m_delegate; }

    // Opens a connection to the address `MemberInfo::IsHomeServerON` selects;
    // any other selector opens nothing. The flag is left as it is.
    void connect();
    void emit(const std::string& eventName, const std::string& payload);
    void disconnect();
    // Forgets the client and clears the flag. A forgotten connection is closed
    // quietly by the platform client: nothing of it is reported any more.
    void release();

    // Null in the "no client" state.
    engine::SIOClient* getClient() const { return m_client; }

    void onConnect(engine::SIOClient* client) override;
    void onMessage(engine::SIOClient* client, const std::string& data) override;
    void onClose(engine::SIOClient* client) override;
    void onError(engine::SIOClient* client, const std::string& error) override;
    void fireEventToScript(engine::SIOClient* client, const std::string& eventName, const std::string& data) override;

    virtual bool getIsConnect() const { return m_isConnect; }
    virtual void setIsConnect(bool isConnect) { m_isConnect = isConnect; }

private:
    KDSocketIO() = default;
    bool sendable() const { return m_client && m_isConnect; }

    bool m_isConnect = false;
    engine::SIOClient* m_client = nullptr; // holds the one reference SocketIO::connect handed over
    KDSocketIODelegate* m_delegate = nullptr; // not owned; the scene detaches itself when it leaves
};

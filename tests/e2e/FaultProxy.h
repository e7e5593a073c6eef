#pragma once

#include "engine/network/RawHttpServer.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

// Stands between the game and the dev stack on loopback and breaks chosen
// paths the ways a network or a hostile server does; every other request is
// passed on to the stack unchanged. The game is pointed at `baseUrl()`.
class FaultProxy {
public:
    enum class Fault {
        HangUp,  // the connection closes without a reply, as a server that stopped
        Endless, // a chunked reply that never ends
        Stall,   // the request is taken and never answered
        Body,    // a 200 reply with the given bytes (a picture bomb, say)
    };

    FaultProxy();
    ~FaultProxy();

    std::string baseUrl() const; // "http://127.0.0.1:N/"
    void setUpstream(std::string baseUrl);

    // `path` is the request target without its leading "/", exactly.
    void inject(const std::string& path, Fault fault, std::string body = {});
    void clear();
    // Requests that reached the proxy for `path`.
    int hits(const std::string& path) const;

private:
    nettest::RawHttpServer::Reply answer(const nettest::RawHttpServer::Request& request);
    nettest::RawHttpServer::Reply forward(const nettest::RawHttpServer::Request& request, const std::string& upstream);

    struct Rule {
        Fault fault;
        std::string body;
    };
    mutable std::mutex m_mutex;
    std::string m_upstream;
    std::map<std::string, Rule> m_rules;
    std::map<std::string, int> m_hits;
    std::unique_ptr<nettest::RawHttpServer> m_server; // last: its threads use the rest
};

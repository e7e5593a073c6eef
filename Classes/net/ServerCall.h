#pragma once

#include "net/NetManagerDelegate.h"

#include <memory>
#include <string>

namespace Json {
class Value;
}

class NetManager;

// What every server call class shares: it owns the channel of its current
// request and turns the reply into either "result" 1 with the reply object,
// or a fail code (the server's result, or -999 for no usable answer).
//
// Destroying a call object deletes its channel, which detaches a pending
// reply: an owner that goes away first hears nothing.
class ServerCall : public NetManagerDelegate {
public:
    ServerCall();
    ~ServerCall() override;
    ServerCall(const ServerCall&) = delete;
    ServerCall& operator=(const ServerCall&) = delete;

    void onSuccess(const char* body) final;
    void onFail() final;

protected:
    // A fresh channel for a new request, with this call as its delegate. A
    // channel still waiting from an earlier request is deleted, dropping its reply.
    NetManager* newManager();
    // A request value that travels Base64-encoded; a null value encodes as "".
    static std::string base64(const char* value);

    // "result" was 1: read the reply keys into the stores, then tell the
    // owner. The owner may delete this object from inside its callback, so
    // the owner is called last.
    virtual void handleReply(const Json::Value& reply) = 0;
    virtual void handleFail(int code) = 0;

private:
    std::unique_ptr<NetManager> m_manager;
};

#pragma once

#include "net/NetManagerDelegate.h"

#include <memory>
#include <string>
#include <string_view>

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

    // The reply read the general way, through a parsed tree, whatever the
    // call reads straight from the text: onSuccess comes here whenever
    // readReplyText declines.
    void readThroughTree(const char* body);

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

    // A call whose reply is worth reading without a tree overrides this: it
    // checks "result" as handleReply's caller does, then stores and tells the
    // owner (or fails) and answers true; or, having changed nothing, answers
    // false for a text it is not sure to read exactly as the tree path would.
    virtual bool readReplyText(std::string_view) { return false; }

private:
    std::unique_ptr<NetManager> m_manager;
};

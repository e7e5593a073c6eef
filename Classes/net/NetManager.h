#pragma once

#include "engine/base/TaskOwner.h"

#include <string>

namespace engine {
class HttpClient;
class HttpRequest;
class HttpResponse;
}// namespace engine

class NetManagerDelegate;

// One exchange with the game server: a form POSTed to a path under the base
// URL, answered by one JSON document. Values go out byte for byte, never
// percent-encoded: Base64 keeps its "+", "/" and "=", nicknames are raw UTF-8,
// which is what the game server parses.
//
// Destroying the channel while its request is pending detaches the reply, so
// a late reply reaches nobody.
class NetManager {
public:
    // The form header every request carries, and no other.
    static constexpr const char* kContentType = "Content-Type: application/x-www-form-urlencoded; charset=utf-8";
    static constexpr const char* kDefaultBaseUrl = "http://127.0.0.1:8080/";

    // Set once at start-up from the deployment's settings; a missing final "/" is added.
    static void setBaseUrl(const std::string& baseUrl);
    static const std::string& getBaseUrl();

    NetManager();
    ~NetManager();
    NetManager(const NetManager&) = delete;
    NetManager& operator=(const NetManager&) = delete;

    NetManagerDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(NetManagerDelegate* delegate) { m_delegate = delegate; }

    // Posts the fields to the base URL followed by `path`. The list alternates
    // field name and value and ends with a null pointer:
    // `execute("Bright/Leaf/Info.jsp", "MemberID", id, nullptr)`.
    // A request that cannot be built is reported through onFail on the next
    // frame, never inside this call, so the owner may delete its call object
    // in its fail handler.
    void execute(const char* path, ...) __attribute__((sentinel));
    void httpPost(const char* url, const char* body);
    void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);
    // Detaches the pending request's reply callback and forgets the request.
    void stopResponseCallBack();

    bool isWaiting() const { return m_pendingRequest != nullptr; }

private:
    void reportFailLater();
    void forgetPendingRequest();

    NetManagerDelegate* m_delegate = nullptr; // not owned; the call object owns this channel
    engine::HttpRequest* m_pendingRequest = nullptr; // retained while waiting for its reply
    // A failure posted for a later frame is dropped when the channel is gone by then.
    engine::TaskOwner m_tasks;
};

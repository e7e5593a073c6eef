#include "net/NetManager.h"

#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "net/NetManagerDelegate.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <new>

namespace {

std::string& baseUrl()
{
    static std::string url = NetManager::kDefaultBaseUrl;
    return url;
}

} // namespace

void NetManager::setBaseUrl(const std::string& url)
{
    // Paths are appended as they are, so the base always ends with "/".
    baseUrl() = url;
    if (!url.empty() && url.back() != '/')
        baseUrl() += '/';
}

const std::string& NetManager::getBaseUrl()
{
    return baseUrl();
}

NetManager::NetManager() = default;

NetManager::~NetManager()
{
    stopResponseCallBack();
}

void NetManager::execute(const char* path, ...)
{
    // Bodies and URLs are sent whole whatever their length: the server would
    // misread a cut-off Base64 value as a different one.
    bool built = false;
    std::string url;
    std::string body;
    va_list fields;
    va_start(fields, path);
    try {
        if (path) {
            for (int i = 0;; ++i) {
                const char* text = va_arg(fields, const char*);
                if (!text)
                    break;
                if (i % 2 == 0) {
                    if (i > 0)
                        body += '&';
                    body += text;
                    body += '=';
                } else {
                    body += text;
                }
            }
            url = getBaseUrl() + path;
            built = true;
        }
    } catch (const std::bad_alloc&) {
        built = false;
    }
    va_end(fields);

    if (!built) {
        reportFailLater();
        return;
    }
    httpPost(url.c_str(), body.c_str());
}

void NetManager::httpPost(const char* url, const char* body)
{
    if (!url) {
        reportFailLater();
        return;
    }
    stopResponseCallBack();

    auto* request = new engine::HttpRequest();
    request->setUrl(url);
    request->setRequestType(engine::HttpRequest::Type::Post);
    request->setHeaders({kContentType});
    request->setResponseCallback([this](engine::HttpClient* client, engine::HttpResponse* response) {
        onHttpRequestCompleted(client, response);
    });
    if (body)
        request->setRequestData(body, std::strlen(body));

    // The maker's reference stays with the channel while the request is
    // pending, so detaching it later is safe even if the client has dropped
    // the request by then (it does when it shuts down).
    m_pendingRequest = request;
    engine::HttpClient::getInstance()->sendImmediate(request);
}

void NetManager::onHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response)
{
    forgetPendingRequest();
    // The delegate may delete this channel from inside its callback: nothing
    // of this object is touched after the call.
    NetManagerDelegate* delegate = m_delegate;
    if (!response || !response->isSucceed()) {
        if (delegate)
            delegate->onFail();
        return;
    }

    // The body becomes the text in place: zero bytes, which would cut a C
    // string short, are dropped, and one ends it.
    std::vector<char> text = response->takeResponseData();
    if (!text.empty() && std::memchr(text.data(), '\0', text.size()))
        text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    text.push_back('\0');
    if (delegate)
        delegate->onSuccess(text.data());
}

void NetManager::stopResponseCallBack()
{
    if (!m_pendingRequest)
        return;
    m_pendingRequest->setResponseCallback(nullptr);
    forgetPendingRequest();
}

void NetManager::forgetPendingRequest()
{
    engine::HttpRequest* request = m_pendingRequest;
    m_pendingRequest = nullptr;
    if (request)
        request->release();
}

void NetManager::reportFailLater()
{
    m_tasks.post([this] {
        if (m_delegate)
            m_delegate->onFail();
    });
}

#pragma once

#include "engine/base/Ref.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class HttpClient;
class HttpResponse;

// Called on the engine thread with the client and the finished response.
using HttpResponseCallback = std::function<void(HttpClient*, HttpResponse*)>;

// One HTTP exchange to make. Made with `new HttpRequest()` (one reference, the
// maker's); the maker hands it to `HttpClient::sendImmediate`, which keeps its
// own reference until the callback has run, and then releases its own.
class HttpRequest : public Ref {
public:
    enum class Type { Get, Post };

    HttpRequest();

    void setUrl(const std::string& url) { m_url = url; }
    const std::string& getUrl() const { return m_url; }

    void setRequestType(Type type) { m_type = type; }
    Type getRequestType() const { return m_type; }

    // Whole header lines, e.g. "Content-Type: text/plain".
    void setHeaders(std::vector<std::string> headers) { m_headers = std::move(headers); }
    const std::vector<std::string>& getHeaders() const { return m_headers; }

    // The body is sent byte for byte: no escaping, no terminating zero.
    void setRequestData(const char* data, size_t size);
    const std::vector<char>& getRequestData() const { return m_requestData; }

    // Read when the reply is delivered, so replacing it by an empty callback
    // while the request is in flight drops the reply.
    void setResponseCallback(HttpResponseCallback callback) { m_callback = std::move(callback); }
    const HttpResponseCallback& getResponseCallback() const { return m_callback; }

    void setTag(const std::string& tag) { m_tag = tag; }
    const std::string& getTag() const { return m_tag; }

private:
    std::string m_url;
    Type m_type = Type::Get;
    std::vector<std::string> m_headers;
    std::vector<char> m_requestData;
    HttpResponseCallback m_callback;
    std::string m_tag;
};

} // namespace engine

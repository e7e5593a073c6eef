#pragma once

#include "engine/base/Ref.h"

#include <string>
#include <vector>

namespace engine {

class HttpRequest;

// The outcome of one exchange, handed to the request's callback. It keeps a
// reference on its request for as long as it lives.
class HttpResponse : public Ref {
public:
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return m_request; }

    // True when the transport finished and the status is 200..299.
    bool isSucceed() const { return m_transportSucceeded && m_responseCode >= 200 && m_responseCode <= 299; }
    // The HTTP status, or 0 when no status line arrived.
    long getResponseCode() const { return m_responseCode; }
    const std::vector<char>& getResponseData() const { return m_responseData; }
    // Moves the body out, for the one reader that consumes it.
    std::vector<char> takeResponseData() { return std::move(m_responseData); }
    // Why the transport failed (empty when it did not).
    const std::string& getErrorBuffer() const { return m_errorBuffer; }

    void setTransportSucceeded(bool succeeded) { m_transportSucceeded = succeeded; }
    void setResponseCode(long code) { m_responseCode = code; }
    void setResponseData(std::vector<char> data) { m_responseData = std::move(data); }
    void setErrorBuffer(std::string error) { m_errorBuffer = std::move(error); }

private:
    HttpRequest* m_request = nullptr; // retained
    bool m_transportSucceeded = false;
    long m_responseCode = 0;
    std::vector<char> m_responseData;
    std::string m_errorBuffer;
};

} // namespace engine

#pragma once

#include "engine/network/HttpRequest.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

// What a transport needs to make one exchange: a copy of the request's
// fields, so the transport never touches the Ref-counted request itself.
struct HttpExchange {
    HttpRequest::Type method = HttpRequest::Type::Get;
    std::string url;
    std::vector<std::string> headers;
    std::vector<char> body;
    int connectTimeoutSeconds = 10;
    int readTimeoutSeconds = 30;
};

struct HttpOutcome {
    bool transportSucceeded = false; // false: refused, timed out, aborted...
    long responseCode = 0;
    std::vector<char> body;
    std::string error;
};

// Performs exchanges for the HTTP client. `perform` returns at once; `done`
// is called exactly once per exchange, from any thread, unless the transport
// is destroyed first (then pending exchanges are dropped without a call).
class HttpTransport {
public:
    using Completion = std::function<void(HttpOutcome)>;

    virtual ~HttpTransport() = default;
    virtual void perform(HttpExchange exchange, Completion done) = 0;
};

} // namespace engine

#pragma once

#include "engine/network/HttpTransport.h"

#include <memory>

namespace engine {

// The real transport: one worker thread owning a libcurl multi handle, so
// connections to the same host are reused across requests. Destroying it
// aborts what is still running and joins the worker.
class CurlHttpTransport : public HttpTransport {
public:
    CurlHttpTransport();
    ~CurlHttpTransport() override;

    void perform(HttpExchange exchange, Completion done) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace engine

#pragma once

#include "engine/network/HttpTransport.h"

#include <cstddef>
#include <memory>

namespace engine {

// The real transport: one worker thread owning a libcurl multi handle, so
// connections to the same host are reused across requests. While exchanges
// are in flight, a thread waiting in the engine queue's `waitForTask` reads
// their replies itself, and their completions run on it. Destroying it
// aborts what is still running and joins the worker.
class CurlHttpTransport : public HttpTransport {
public:
    // The largest reply body kept. The whole question catalogue is tens of
    // kilobytes and the largest picture a few megabytes; a reply that runs
    // past this (an endless chunked stream from someone on the path) is cut
    // off and arrives as a failed transfer, so it cannot exhaust memory.
    static constexpr size_t kMaxReplyBytes = 8u << 20;

    CurlHttpTransport();
    ~CurlHttpTransport() override;

    void perform(HttpExchange exchange, Completion done) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace engine

#pragma once

#include "engine/network/HttpTransport.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// A transport for scene tests: nothing leaves the process. Every request is
// recorded; the test answers pending ones in the order it likes, and the reply
// travels the same engine-thread path as a real one, so the test then runs
// `engine::engineThreadQueue().runPending()` as the engine does each frame.
class ScriptedHttpTransport : public HttpTransport {
public:
    struct RecordedRequest {
        HttpRequest::Type method = HttpRequest::Type::Get;
        std::string url;
        std::vector<std::string> headers;
        std::vector<char> body;

        std::string bodyText() const { return std::string(body.begin(), body.end()); }
    };

    void perform(HttpExchange exchange, Completion done) override;

    // Every request ever performed, oldest first.
    std::vector<RecordedRequest> requests() const;
    // Requests not answered yet, oldest first.
    std::vector<RecordedRequest> pendingRequests() const;
    size_t pendingCount() const;
    // The index among the pending requests of the oldest whose URL ends with
    // `urlSuffix`.
    std::optional<size_t> findPending(const std::string& urlSuffix) const;

    // Each returns false when there is no such pending request.
    bool answerOldest(long status, const std::string& body);
    bool answer(size_t pendingIndex, long status, const std::string& body);
    bool failOldest(const std::string& error = "scripted transport failure");
    bool fail(size_t pendingIndex, const std::string& error = "scripted transport failure");

    // Forgets the record of requests (pending ones stay pending).
    void clearRecord();

private:
    struct Pending {
        RecordedRequest request;
        Completion done;
    };
    bool complete(size_t pendingIndex, HttpOutcome outcome);

    mutable std::mutex m_mutex;
    std::vector<RecordedRequest> m_record;
    std::vector<Pending> m_pending;
};

} // namespace engine

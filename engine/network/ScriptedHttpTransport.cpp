/*
 * Parks each exchange until a test settles it. `perform` files one copy in the record and another,
 * with its completion, in the pending list. The answering and failing methods build an outcome and
 * end in `complete`, which removes the pending entry and runs its completion on the calling
 * thread. One mutex guards both lists.
 */
#include "engine/network/ScriptedHttpTransport.h"

namespace engine {

void ScriptedHttpTransport::perform(HttpExchange exchange, Completion done)
{
    RecordedRequest request;
    request.method = exchange.method;
    request.url = std::move(exchange.url);
    request.headers = std::move(exchange.headers);
    request.body = std::move(exchange.body);

    std::lock_guard lock(m_mutex);
    // Copied before the next line moves `request` away; in the other order the record would get a
    // moved-from request.
    m_record.push_back(request);
    m_pending.push_back(Pending{std::move(request), std::move(done)});
}

std::vector<ScriptedHttpTransport::RecordedRequest> ScriptedHttpTransport::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_record;
}

std::vector<ScriptedHttpTransport::RecordedRequest> ScriptedHttpTransport::pendingRequests() const
{
    std::lock_guard lock(m_mutex);
    std::vector<RecordedRequest> pending;
    pending.reserve(m_pending.size());
    for (const auto& entry : m_pending)
        pending.push_back(entry.request);
    return pending;
}

size_t ScriptedHttpTransport::pendingCount() const
{
    std::lock_guard lock(m_mutex);
    return m_pending.size();
}

std::optional<size_t> ScriptedHttpTransport::findPending(const std::string& urlSuffix) const
{
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < m_pending.size(); ++i) {
        const std::string& url = m_pending[i].request.url;
        // The size check keeps the subtraction from wrapping: a 3-character URL is skipped for a
        // 5-character suffix.
        if (url.size() >= urlSuffix.size()
            && url.compare(url.size() - urlSuffix.size(), urlSuffix.size(), urlSuffix) == 0)
            return i;
    }
    return std::nullopt;
}

bool ScriptedHttpTransport::answerOldest(long status, const std::string& body)
{
    return answer(0, status, body);
}

bool ScriptedHttpTransport::answer(size_t pendingIndex, long status, const std::string& body)
{
    HttpOutcome outcome;
    outcome.transportSucceeded = true;
    outcome.responseCode = status;
    outcome.body.assign(body.begin(), body.end());
    return complete(pendingIndex, std::move(outcome));
}

bool ScriptedHttpTransport::failOldest(const std::string& error)
{
    return fail(0, error);
}

bool ScriptedHttpTransport::fail(size_t pendingIndex, const std::string& error)
{
    // `transportSucceeded` stays false and the code 0, so the response's `isSucceed()` is false.
    HttpOutcome outcome;
    outcome.error = error;
    return complete(pendingIndex, std::move(outcome));
}

void ScriptedHttpTransport::clearRecord()
{
    std::lock_guard lock(m_mutex);
    m_record.clear();
}

bool ScriptedHttpTransport::complete(size_t pendingIndex, HttpOutcome outcome)
{
    Completion done;
    {
        std::lock_guard lock(m_mutex);
        if (pendingIndex >= m_pending.size())
            return false;
        done = std::move(m_pending[pendingIndex].done);
        // Later entries move down: once index 0 is settled, the former index 1 becomes 0, so look
        // up indexes again after each answer.
        m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(pendingIndex));
    }
    // Outside the lock: the completion may send a further request.
    done(std::move(outcome));
    return true;
}

} // namespace engine

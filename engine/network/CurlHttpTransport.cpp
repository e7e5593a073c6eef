#include "engine/network/CurlHttpTransport.h"

#include <curl/curl.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

namespace {

std::once_flag g_curlGlobalInit;

// One exchange while libcurl works on it. Owns everything libcurl points at
// (URL, body, header list, buffers), so nothing moves until it is finished.
struct Transfer {
    HttpExchange exchange;
    HttpTransport::Completion done;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<char> received;
    bool tooLarge = false; // the reply ran past kMaxReplyBytes and was cut off
    char errorBuffer[CURL_ERROR_SIZE] = {};

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer()
    {
        if (easy)
            curl_easy_cleanup(easy);
        if (headers)
            curl_slist_free_all(headers);
    }
};

size_t appendReceived(char* data, size_t size, size_t count, void* userData)
{
    auto* transfer = static_cast<Transfer*>(userData);
    const size_t bytes = size * count;
    if (bytes > CurlHttpTransport::kMaxReplyBytes - transfer->received.size()) {
        // A count other than `bytes` makes libcurl abort the transfer.
        transfer->tooLarge = true;
        return 0;
    }
    if (transfer->received.empty()) {
        // One allocation for a reply of declared length (within the cap,
        // which MAXFILESIZE already enforces for declared lengths).
        curl_off_t declared = -1;
        if (curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) == CURLE_OK &&
            declared > 0 && static_cast<size_t>(declared) <= CurlHttpTransport::kMaxReplyBytes)
            transfer->received.reserve(static_cast<size_t>(declared));
    }
    transfer->received.insert(transfer->received.end(), data, data + bytes);
    return bytes;
}

// Sets the easy handle up for the exchange; false when libcurl refuses the
// request as given.
bool configure(Transfer& transfer)
{
    if (!transfer.easy)
        return false;
    CURL* easy = transfer.easy;
    const HttpExchange& exchange = transfer.exchange;

    for (const std::string& header : exchange.headers)
        transfer.headers = curl_slist_append(transfer.headers, header.c_str());
    // Without this libcurl waits for "100 Continue" before sending a large body.
    transfer.headers = curl_slist_append(transfer.headers, "Expect:");

    bool ok = curl_easy_setopt(easy, CURLOPT_URL, exchange.url.c_str()) == CURLE_OK;
    // URLs come from servers: only web protocols, never file:// and the like.
    ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(exchange.connectTimeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(exchange.readTimeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
    // A declared length past the cap is refused before any of the body comes.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(CurlHttpTransport::kMaxReplyBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendReceived);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);

    if (exchange.method == HttpRequest::Type::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(exchange.body.size()));
        // libcurl reads the bytes from here as they are; "" for an empty body.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, exchange.body.empty() ? "" : exchange.body.data());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    return ok;
}

HttpOutcome outcomeOf(Transfer& transfer, CURLcode result)
{
    HttpOutcome outcome;
    outcome.transportSucceeded = result == CURLE_OK;
    long code = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &code);
    outcome.responseCode = code;
    if (!transfer.tooLarge)
        outcome.body = std::move(transfer.received);
    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        outcome.error = "the reply is larger than " + std::to_string(CurlHttpTransport::kMaxReplyBytes) + " bytes";
    else if (result != CURLE_OK)
        outcome.error = transfer.errorBuffer[0] ? transfer.errorBuffer : curl_easy_strerror(result);
    return outcome;
}

} // namespace

// Easy handles kept between exchanges, so that a request does not pay for a
// new handle (and its buffers and caches) each time; a few are enough for
// the requests the game has in flight at once.
constexpr size_t kIdleHandlesKept = 8;

struct CurlHttpTransport::Impl {
    CURLM* multi = nullptr;
    std::mutex mutex;
    std::deque<std::unique_ptr<Transfer>> incoming; // guarded by mutex
    bool stopping = false;                          // guarded by mutex
    std::list<std::unique_ptr<Transfer>> running;   // worker only
    std::vector<CURL*> idleHandles;                 // worker only, then the destructor
    std::thread worker;

    void run();
    void start(std::unique_ptr<Transfer> transfer);
    void finishDone();
    CURL* takeHandle();
    void keepHandle(Transfer& transfer);
};

CurlHttpTransport::CurlHttpTransport()
    : m_impl(std::make_unique<Impl>())
{
    std::call_once(g_curlGlobalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_impl->multi = curl_multi_init();
    m_impl->worker = std::thread([impl = m_impl.get()] { impl->run(); });
}

CurlHttpTransport::~CurlHttpTransport()
{
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->stopping = true;
    }
    curl_multi_wakeup(m_impl->multi);
    m_impl->worker.join();

    // The worker is gone: what it left is dropped here, on the destroying
    // thread, without completions.
    for (auto& transfer : m_impl->running)
        curl_multi_remove_handle(m_impl->multi, transfer->easy);
    m_impl->running.clear();
    m_impl->incoming.clear();
    for (CURL* easy : m_impl->idleHandles)
        curl_easy_cleanup(easy);
    curl_multi_cleanup(m_impl->multi);
}

void CurlHttpTransport::perform(HttpExchange exchange, Completion done)
{
    auto transfer = std::make_unique<Transfer>();
    transfer->exchange = std::move(exchange);
    transfer->done = std::move(done);
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->incoming.push_back(std::move(transfer));
    }
    curl_multi_wakeup(m_impl->multi);
}

CURL* CurlHttpTransport::Impl::takeHandle()
{
    if (idleHandles.empty())
        return curl_easy_init();
    CURL* easy = idleHandles.back();
    idleHandles.pop_back();
    return easy;
}

void CurlHttpTransport::Impl::keepHandle(Transfer& transfer)
{
    if (!transfer.easy || idleHandles.size() >= kIdleHandlesKept)
        return;
    // A reset handle keeps its live connections and DNS cache, nothing of
    // the last exchange's options.
    curl_easy_reset(transfer.easy);
    idleHandles.push_back(transfer.easy);
    transfer.easy = nullptr;
}

void CurlHttpTransport::Impl::start(std::unique_ptr<Transfer> transfer)
{
    transfer->easy = takeHandle();
    if (!configure(*transfer) || curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) {
        HttpOutcome outcome;
        outcome.error = "the request could not be set up";
        transfer->done(std::move(outcome));
        return;
    }
    running.push_back(std::move(transfer));
}

void CurlHttpTransport::Impl::finishDone()
{
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        curl_multi_remove_handle(multi, easy);
        for (auto it = running.begin(); it != running.end(); ++it) {
            if ((*it)->easy != easy)
                continue;
            std::unique_ptr<Transfer> transfer = std::move(*it);
            running.erase(it);
            HttpOutcome outcome = outcomeOf(*transfer, result);
            keepHandle(*transfer);
            transfer->done(std::move(outcome));
            break;
        }
    }
}

void CurlHttpTransport::Impl::run()
{
    for (;;) {
        std::deque<std::unique_ptr<Transfer>> arrived;
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return;
            arrived.swap(incoming);
        }
        for (auto& transfer : arrived)
            start(std::move(transfer));

        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        finishDone();
        // Sleeps until a socket is ready, a time-out is due or `perform` or
        // the destructor wakes it.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
}

} // namespace engine

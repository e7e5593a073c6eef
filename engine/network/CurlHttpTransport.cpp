#include "engine/network/CurlHttpTransport.h"

#include "engine/base/TaskQueue.h"

#include <curl/curl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <mutex>
#include <optional>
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
    HttpOutcome outcome;   // filled when libcurl is done, delivered outside the lock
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
        if (curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) == CURLE_OK && declared > 0
            && static_cast<size_t>(declared) <= CurlHttpTransport::kMaxReplyBytes)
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
constexpr int kEventsPerWait = 16;
// The worker's longest sleep while exchanges run and for a while after the
// last one: a time-out libcurl sets further ahead (the exchange's 30 s) is
// then met by the worker's own wake-up, so starting an exchange need not
// wake it. Only a worker that has rested this long sleeps without end.
constexpr std::chrono::milliseconds kLongestNap{1000};

using Clock = std::chrono::steady_clock;

// libcurl's socket interface: the sockets libcurl asks for sit in one epoll
// set, which sits with a wake-up descriptor in the worker's; the worker
// sleeps there holding no libcurl state. So the thread that asks for an
// exchange starts it itself: the request is on the wire when `perform`
// returns, without waiting for the worker to wake up, and the worker wakes
// only when the reply arrives (or a time-out is due).
//
// While exchanges are in flight, the engine thread waiting for its next
// task borrows the socket set from the worker (see EngineWatch) and reads a
// reply itself: the reply wakes only the thread that handles it, instead of
// waking the worker, which then wakes the engine thread.
struct CurlHttpTransport::Impl {
    std::mutex mutex; // guards everything below but the descriptors
    CURLM* multi = nullptr;
    std::list<std::unique_ptr<Transfer>> running; // added to the multi handle
    std::vector<CURL*> idleHandles;
    std::optional<Clock::time_point> timerDue; // libcurl's next time-out
    // When the worker wakes on its own; a time-out due earlier needs a wake-up.
    std::optional<Clock::time_point> workerWakes;
    bool workerAwake = true;
    bool stopping = false;
    bool socketsLent = false; // the socket set is out of the worker's epoll

    int sockets = -1; // epoll set of libcurl's sockets
    int epoll = -1;   // the worker's: `sockets` (unless lent) and `wakeUp`
    int wakeUp = -1;  // an eventfd
    std::thread worker;
    struct EngineWatch;
    std::shared_ptr<EngineWatch> engineWatch;

    void run();
    void serveSockets();
    int lendSockets();
    void takeSocketsBack(bool ready);
    void start(std::unique_ptr<Transfer> transfer, std::vector<std::unique_ptr<Transfer>>& failed);
    std::vector<std::unique_ptr<Transfer>> takeFinished();
    void act(curl_socket_t socket, int events);
    void wakeWorkerIfLate();
    void wakeWorker();
    void complete(std::vector<std::unique_ptr<Transfer>>& finished);
    CURL* takeHandle();
    void resetHandle(Transfer& transfer) const;
    void keepHandle(Transfer& transfer);

    static int onSocket(CURL*, curl_socket_t socket, int what, void* self, void* watched);
    static int onTimer(CURLM*, long timeoutMs, void* self);
};

// Completions run outside the lock: they may post to the engine queue, and a
// test's transport may start the next exchange from inside one. The handles
// are made ready for reuse only then, off the way of the reply.
void CurlHttpTransport::Impl::complete(std::vector<std::unique_ptr<Transfer>>& finished)
{
    if (finished.empty())
        return;
    for (auto& transfer : finished)
        transfer->done(std::move(transfer->outcome));
    for (auto& transfer : finished)
        resetHandle(*transfer);
    std::lock_guard lock(mutex);
    for (auto& transfer : finished)
        keepHandle(*transfer);
}

// The transport as the engine thread's queue sees it. The queue may hold it
// past the transport's end, so it forgets the transport first.
struct CurlHttpTransport::Impl::EngineWatch : TaskQueue::WaitSource {
    explicit EngineWatch(Impl* impl)
        : m_impl(impl)
    {
    }

    int beginWait() override
    {
        std::lock_guard lock(m_mutex);
        return m_impl ? m_impl->lendSockets() : -1;
    }

    // Completions run here, on the waiting thread; a completion must not
    // destroy the transport (as on the worker).
    void endWait(bool ready) override
    {
        std::lock_guard lock(m_mutex);
        if (m_impl)
            m_impl->takeSocketsBack(ready);
    }

    // Once this returns, the transport is not touched from a wait again.
    void forget()
    {
        std::lock_guard lock(m_mutex);
        m_impl = nullptr;
    }

private:
    std::mutex m_mutex;
    Impl* m_impl;
};

namespace {

void watchForInput(int epoll, int descriptor)
{
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = descriptor;
    epoll_ctl(epoll, EPOLL_CTL_ADD, descriptor, &event);
}

} // namespace

CurlHttpTransport::CurlHttpTransport()
    : m_impl(std::make_unique<Impl>())
{
    std::call_once(g_curlGlobalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    Impl& impl = *m_impl;
    impl.multi = curl_multi_init();
    impl.sockets = epoll_create1(EPOLL_CLOEXEC);
    impl.epoll = epoll_create1(EPOLL_CLOEXEC);
    impl.wakeUp = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    watchForInput(impl.epoll, impl.wakeUp);
    watchForInput(impl.epoll, impl.sockets);
    curl_multi_setopt(impl.multi, CURLMOPT_SOCKETFUNCTION, &Impl::onSocket);
    curl_multi_setopt(impl.multi, CURLMOPT_SOCKETDATA, &impl);
    curl_multi_setopt(impl.multi, CURLMOPT_TIMERFUNCTION, &Impl::onTimer);
    curl_multi_setopt(impl.multi, CURLMOPT_TIMERDATA, &impl);
    impl.worker = std::thread([&impl] { impl.run(); });
    impl.engineWatch = std::make_shared<Impl::EngineWatch>(&impl);
    engineThreadQueue().addWaitSource(impl.engineWatch);
}

CurlHttpTransport::~CurlHttpTransport()
{
    // No wait borrows the sockets from here on; one that has them gives
    // them back before `forget` returns.
    m_impl->engineWatch->forget();
    engineThreadQueue().removeWaitSource(m_impl->engineWatch.get());
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->stopping = true;
    }
    m_impl->wakeWorker();
    m_impl->worker.join();

    // The worker is gone: what it left is dropped here, on the destroying
    // thread, without completions.
    for (auto& transfer : m_impl->running)
        curl_multi_remove_handle(m_impl->multi, transfer->easy);
    m_impl->running.clear();
    for (CURL* easy : m_impl->idleHandles)
        curl_easy_cleanup(easy);
    curl_multi_cleanup(m_impl->multi);
    close(m_impl->wakeUp);
    close(m_impl->epoll);
    close(m_impl->sockets);
}

void CurlHttpTransport::perform(HttpExchange exchange, Completion done)
{
    auto transfer = std::make_unique<Transfer>();
    transfer->exchange = std::move(exchange);
    transfer->done = std::move(done);
    std::vector<std::unique_ptr<Transfer>> finished;
    {
        std::lock_guard lock(m_impl->mutex);
        if (m_impl->stopping)
            return;
        m_impl->start(std::move(transfer), finished);
        // Connects, or writes the request on a kept connection, now.
        int stillRunning = 0;
        curl_multi_socket_action(m_impl->multi, CURL_SOCKET_TIMEOUT, 0, &stillRunning);
        auto more = m_impl->takeFinished();
        std::move(more.begin(), more.end(), std::back_inserter(finished));
        m_impl->wakeWorkerIfLate();
    }
    m_impl->complete(finished);
}

CURL* CurlHttpTransport::Impl::takeHandle()
{
    if (idleHandles.empty())
        return curl_easy_init();
    CURL* easy = idleHandles.back();
    idleHandles.pop_back();
    return easy;
}

// A reset handle keeps nothing of the last exchange's options (its
// connections live in the multi handle). It is out of the multi handle by
// now, so no lock is needed.
void CurlHttpTransport::Impl::resetHandle(Transfer& transfer) const
{
    if (transfer.easy)
        curl_easy_reset(transfer.easy);
}

void CurlHttpTransport::Impl::keepHandle(Transfer& transfer)
{
    if (!transfer.easy || idleHandles.size() >= kIdleHandlesKept)
        return;
    idleHandles.push_back(transfer.easy);
    transfer.easy = nullptr;
}

void CurlHttpTransport::Impl::start(std::unique_ptr<Transfer> transfer, std::vector<std::unique_ptr<Transfer>>& failed)
{
    transfer->easy = takeHandle();
    if (!configure(*transfer) || curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) {
        transfer->outcome.error = "the request could not be set up";
        failed.push_back(std::move(transfer));
        return;
    }
    running.push_back(std::move(transfer));
}

std::vector<std::unique_ptr<Transfer>> CurlHttpTransport::Impl::takeFinished()
{
    std::vector<std::unique_ptr<Transfer>> finished;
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
            transfer->outcome = outcomeOf(*transfer, result);
            finished.push_back(std::move(transfer));
            break;
        }
    }
    return finished;
}

// libcurl keeps a pointer per socket for us (curl_multi_assign) and forgets
// it when the socket is removed: set, the socket is in the epoll set
// already. A socket comes and goes with each exchange on a kept connection,
// so this spares a failing call each time.
int CurlHttpTransport::Impl::onSocket(CURL*, curl_socket_t socket, int what, void* self, void* watched)
{
    auto* impl = static_cast<Impl*>(self);
    if (what == CURL_POLL_REMOVE) {
        epoll_ctl(impl->sockets, EPOLL_CTL_DEL, socket, nullptr);
        return 0;
    }
    epoll_event event{};
    event.events = (what & CURL_POLL_IN ? EPOLLIN : 0u) | (what & CURL_POLL_OUT ? EPOLLOUT : 0u);
    event.data.fd = socket;
    // A sleeping epoll_wait sees the change at once.
    if (watched && epoll_ctl(impl->sockets, EPOLL_CTL_MOD, socket, &event) == 0)
        return 0;
    if (epoll_ctl(impl->sockets, EPOLL_CTL_ADD, socket, &event) != 0 && errno == EEXIST)
        epoll_ctl(impl->sockets, EPOLL_CTL_MOD, socket, &event);
    curl_multi_assign(impl->multi, socket, impl);
    return 0;
}

int CurlHttpTransport::Impl::onTimer(CURLM*, long timeoutMs, void* self)
{
    auto* impl = static_cast<Impl*>(self);
    if (timeoutMs < 0)
        impl->timerDue.reset();
    else
        impl->timerDue = Clock::now() + std::chrono::milliseconds(timeoutMs);
    return 0;
}

// Called under the lock by a thread other than the worker, after it has
// changed libcurl's state.
void CurlHttpTransport::Impl::wakeWorkerIfLate()
{
    if (workerAwake || !timerDue)
        return;
    if (!workerWakes || *timerDue < *workerWakes)
        wakeWorker();
}

void CurlHttpTransport::Impl::wakeWorker()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeUp, &one, sizeof one);
}

void CurlHttpTransport::Impl::act(curl_socket_t socket, int events)
{
    int flags = 0;
    if (events & EPOLLIN)
        flags |= CURL_CSELECT_IN;
    if (events & EPOLLOUT)
        flags |= CURL_CSELECT_OUT;
    if (events & (EPOLLERR | EPOLLHUP))
        flags |= CURL_CSELECT_ERR;
    int stillRunning = 0;
    curl_multi_socket_action(multi, socket, flags, &stillRunning);
}

// Under the lock: acts on the sockets that are ready and on a time-out that
// is due, without waiting.
void CurlHttpTransport::Impl::serveSockets()
{
    epoll_event events[kEventsPerWait];
    const int ready = epoll_wait(sockets, events, kEventsPerWait, 0);
    for (int i = 0; i < ready; ++i)
        act(events[i].data.fd, static_cast<int>(events[i].events));
    if (timerDue && *timerDue <= Clock::now()) {
        timerDue.reset();
        int stillRunning = 0;
        curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &stillRunning);
    }
}

// The engine thread's wait takes the socket set out of the worker's epoll
// while exchanges are in flight, so that a reply wakes the engine thread
// alone; the worker still wakes for time-outs. Nothing in flight: the
// engine thread sleeps on its queue alone, and an idle transport costs it
// nothing.
int CurlHttpTransport::Impl::lendSockets()
{
    std::lock_guard lock(mutex);
    if (stopping || running.empty())
        return -1;
    epoll_ctl(epoll, EPOLL_CTL_DEL, sockets, nullptr);
    socketsLent = true;
    return sockets;
}

// Back in the worker's epoll before the engine thread's frame, so a reply
// arriving during the frame wakes the worker as it would without the loan.
// A ready set is served first: given back ready, it would wake the worker
// for nothing.
void CurlHttpTransport::Impl::takeSocketsBack(bool ready)
{
    std::vector<std::unique_ptr<Transfer>> finished;
    {
        std::lock_guard lock(mutex);
        if (!socketsLent)
            return;
        if (ready) {
            serveSockets();
            finished = takeFinished();
        }
        socketsLent = false;
        watchForInput(epoll, sockets);
        if (ready)
            wakeWorkerIfLate();
    }
    complete(finished);
}

void CurlHttpTransport::Impl::run()
{
    epoll_event events[kEventsPerWait];
    bool rested = true; // the last nap passed with nothing to do
    for (;;) {
        int waitMs = -1;
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return;
            workerAwake = false;
            workerWakes.reset();
            if (timerDue || !running.empty() || !rested) {
                const auto now = Clock::now();
                workerWakes = timerDue ? std::min(*timerDue, now + kLongestNap) : now + kLongestNap;
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(*workerWakes - now).count();
                waitMs = static_cast<int>(std::max<decltype(left)>(left, 0));
            }
        }
        const int ready = epoll_wait(epoll, events, kEventsPerWait, waitMs);

        std::vector<std::unique_ptr<Transfer>> finished;
        {
            std::lock_guard lock(mutex);
            workerAwake = true;
            if (stopping)
                return;
            for (int i = 0; i < ready; ++i) {
                if (events[i].data.fd == wakeUp) {
                    uint64_t count = 0;
                    [[maybe_unused]] const ssize_t drained = read(wakeUp, &count, sizeof count);
                }
            }
            serveSockets();
            finished = takeFinished();
            rested = ready == 0 && running.empty() && !timerDue;
        }
        complete(finished);
    }
}

} // namespace engine

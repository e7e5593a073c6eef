#include "engine/network/HttpClient.h"

#include "engine/base/TaskOwner.h"
#include "engine/network/CurlHttpTransport.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

#include <atomic>
#include <cassert>
#include <mutex>

namespace engine {

namespace {

std::mutex g_instanceMutex;
HttpClient* g_instance = nullptr;

} // namespace

struct HttpClient::Impl {
    mutable std::mutex mutex;
    std::shared_ptr<HttpTransport> transport;
    int connectTimeoutSeconds = kDefaultConnectTimeoutSeconds;
    int readTimeoutSeconds = kDefaultReadTimeoutSeconds;
    // Outlives the client: the requests still held by replies on their way
    // count themselves off it.
    std::shared_ptr<std::atomic<size_t>> inFlight = std::make_shared<std::atomic<size_t>>(0);
    // A reply that reaches the engine thread after the client is gone is dropped.
    TaskOwner replies;
};

HttpClient::HttpClient()
    : m_impl(std::make_unique<Impl>())
{
}

HttpClient::~HttpClient()
{
    // Destroying the transport joins its worker; exchanges it still had are
    // dropped without a completion, and their requests are released by the
    // completion's destructor below.
    std::shared_ptr<HttpTransport> transport;
    {
        std::lock_guard lock(m_impl->mutex);
        transport = std::move(m_impl->transport);
    }
    transport.reset();
}

HttpClient* HttpClient::getInstance()
{
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance)
        g_instance = new HttpClient();
    return g_instance;
}

void HttpClient::destroyInstance()
{
    HttpClient* instance = nullptr;
    {
        std::lock_guard lock(g_instanceMutex);
        instance = g_instance;
        g_instance = nullptr;
    }
    delete instance;
}

void HttpClient::setTimeoutForConnect(int seconds)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->connectTimeoutSeconds = seconds > 0 ? seconds : kDefaultConnectTimeoutSeconds;
}

int HttpClient::getTimeoutForConnect() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->connectTimeoutSeconds;
}

void HttpClient::setTimeoutForRead(int seconds)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->readTimeoutSeconds = seconds > 0 ? seconds : kDefaultReadTimeoutSeconds;
}

int HttpClient::getTimeoutForRead() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->readTimeoutSeconds;
}

void HttpClient::setTransport(std::shared_ptr<HttpTransport> transport)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->transport = std::move(transport);
}

size_t HttpClient::requestsInFlight() const
{
    return m_impl->inFlight->load();
}

namespace {

// Holds the client's reference on a request from sending until delivery. If
// the completion is dropped unused (transport destroyed, engine queue
// cleared), the reference still goes and the in-flight count comes down.
class InFlightRequest {
public:
    InFlightRequest(HttpRequest* request, std::shared_ptr<std::atomic<size_t>> inFlight)
        : m_request(request)
        , m_inFlight(std::move(inFlight))
    {
        m_request->retain();
        m_inFlight->fetch_add(1);
    }
    InFlightRequest(const InFlightRequest&) = delete;
    InFlightRequest& operator=(const InFlightRequest&) = delete;
    ~InFlightRequest()
    {
        m_request->release();
        m_inFlight->fetch_sub(1);
    }

    // Engine thread, while the client is there: runs the callback the
    // request has now.
    void deliver(HttpClient* client, HttpOutcome outcome)
    {
        auto* response = new HttpResponse(m_request);
        response->setTransportSucceeded(outcome.transportSucceeded);
        response->setResponseCode(outcome.responseCode);
        response->setResponseData(std::move(outcome.body));
        response->setErrorBuffer(std::move(outcome.error));
        // Copied so that a callback replacing its own request's callback does
        // not destroy the function while it runs.
        HttpResponseCallback callback = m_request->getResponseCallback();
        if (callback)
            callback(client, response);
        response->release();
    }

private:
    HttpRequest* m_request;
    std::shared_ptr<std::atomic<size_t>> m_inFlight;
};

} // namespace

void HttpClient::sendImmediate(HttpRequest* request)
{
    assert(request);
    if (!request)
        return;

    HttpExchange exchange;
    exchange.method = request->getRequestType();
    exchange.url = request->getUrl();
    exchange.headers = request->getHeaders();
    exchange.body = request->getRequestData();

    std::shared_ptr<HttpTransport> transport;
    {
        std::lock_guard lock(m_impl->mutex);
        exchange.connectTimeoutSeconds = m_impl->connectTimeoutSeconds;
        exchange.readTimeoutSeconds = m_impl->readTimeoutSeconds;
        if (!m_impl->transport)
            m_impl->transport = std::make_shared<CurlHttpTransport>();
        transport = m_impl->transport;
    }

    auto inFlight = std::make_shared<InFlightRequest>(request, m_impl->inFlight);
    transport->perform(std::move(exchange),
                       [client = this, owner = m_impl->replies.handle(), inFlight](HttpOutcome outcome) mutable {
        // Moved on, so the request is released on the engine thread (or
        // with the queue), never here on the worker.
        owner.post([client, inFlight = std::move(inFlight), outcome = std::move(outcome)]() mutable {
            inFlight->deliver(client, std::move(outcome));
        });
    });
}

} // namespace engine

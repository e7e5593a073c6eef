#include "engine/network/HttpClient.h"

#include "engine/base/TaskQueue.h"
#include "engine/network/CurlHttpTransport.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

#include <atomic>
#include <cassert>
#include <mutex>

namespace engine {

namespace {

// Outlives the client: replies already posted to the engine thread check it
// to learn whether the client they belong to is still there.
struct Delivery {
    std::atomic<size_t> inFlight { 0 };
    HttpClient* client = nullptr; // engine thread only; null once destroyed
};

std::mutex g_instanceMutex;
HttpClient* g_instance = nullptr;

} // namespace

struct HttpClient::Impl {
    mutable std::mutex mutex;
    std::shared_ptr<HttpTransport> transport;
    int connectTimeoutSeconds = kDefaultConnectTimeoutSeconds;
    int readTimeoutSeconds = kDefaultReadTimeoutSeconds;
    std::shared_ptr<Delivery> delivery = std::make_shared<Delivery>();
};

HttpClient::HttpClient()
    : m_impl(std::make_unique<Impl>())
{
    m_impl->delivery->client = this;
}

HttpClient::~HttpClient()
{
    m_impl->delivery->client = nullptr;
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
    return m_impl->delivery->inFlight.load();
}

namespace {

// Holds the client's reference on a request from sending until delivery. If
// the completion is dropped unused (transport destroyed, engine queue
// cleared), the reference still goes and the in-flight count comes down.
class InFlightRequest {
public:
    InFlightRequest(HttpRequest* request, std::shared_ptr<Delivery> delivery)
        : m_request(request)
        , m_delivery(std::move(delivery))
    {
        m_request->retain();
        m_delivery->inFlight.fetch_add(1);
    }
    InFlightRequest(const InFlightRequest&) = delete;
    InFlightRequest& operator=(const InFlightRequest&) = delete;
    ~InFlightRequest()
    {
        m_request->release();
        m_delivery->inFlight.fetch_sub(1);
    }

    // Engine thread: runs the callback the request has now, if its client is
    // still there.
    void deliver(HttpOutcome outcome)
    {
        HttpClient* client = m_delivery->client;
        if (!client)
            return;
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
    std::shared_ptr<Delivery> m_delivery;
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

    auto inFlight = std::make_shared<InFlightRequest>(request, m_impl->delivery);
    transport->perform(std::move(exchange), [inFlight](HttpOutcome outcome) mutable {
        runOnEngineThread([inFlight = std::move(inFlight), outcome = std::move(outcome)]() mutable {
            inFlight->deliver(std::move(outcome));
        });
    });
}

} // namespace engine

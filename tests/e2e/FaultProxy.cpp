/*
 * Answers requests on a loopback server from its callback: a rule stored for the path decides the
 * reply, and without one the request is sent on through libcurl, whose status and body become the
 * reply. Tests change the rules, the upstream and read the hit counts while server threads use
 * them, so one mutex guards all three. It is released before forwarding, so a slow upstream does
 * not block those calls.
 */
#include "e2e/FaultProxy.h"

#include <curl/curl.h>

#include <strings.h>

namespace {

// libcurl may deliver a body in several pieces, so they are appended. Returning anything but the
// full byte count would make it abort the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

} // namespace

FaultProxy::FaultProxy()
{
    m_server = std::make_unique<nettest::RawHttpServer>(
        [this](const nettest::RawHttpServer::Request& request) { return answer(request); });
}

FaultProxy::~FaultProxy()
{
    // The server's callback reaches the mutex and the maps through `this`, so the server goes
    // while they still exist.
    m_server.reset();
}

std::string FaultProxy::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_server->port()) + "/";
}

void FaultProxy::setUpstream(std::string baseUrl)
{
    std::lock_guard lock(m_mutex);
    m_upstream = std::move(baseUrl);
}

void FaultProxy::inject(const std::string& path, Fault fault, std::string body)
{
    std::lock_guard lock(m_mutex);
    m_rules[path] = Rule{fault, std::move(body)};
}

void FaultProxy::clear()
{
    std::lock_guard lock(m_mutex);
    // The hit counts and the upstream stay as they are.
    m_rules.clear();
}

int FaultProxy::hits(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_hits.find(path);
    return found == m_hits.end() ? 0 : found->second;
}

nettest::RawHttpServer::Reply FaultProxy::answer(const nettest::RawHttpServer::Request& request)
{
    // "/a/b" is looked up as "a/b". An empty target stays empty, since substr(1) on it would
    // throw.
    const std::string path = request.target.substr(request.target.empty() ? 0 : 1);
    std::string upstream;
    {
        std::lock_guard lock(m_mutex);
        // Counted before the rule lookup, so broken and forwarded requests both show up in hits().
        ++m_hits[path];
        upstream = m_upstream;
        const auto rule = m_rules.find(path);
        if (rule != m_rules.end()) {
            nettest::RawHttpServer::Reply reply;
            switch (rule->second.fault) {
            case Fault::HangUp:
                reply.hangUp = true;
                break;
            case Fault::Endless:
                reply.endless = true;
                reply.body = std::string(64 * 1024, '[');
                break;
            case Fault::Stall:
                reply.never = true;
                break;
            case Fault::Body:
                reply.body = rule->second.body;
                break;
            }
            return reply;
        }
    }
    return forward(request, upstream);
}

nettest::RawHttpServer::Reply FaultProxy::forward(const nettest::RawHttpServer::Request& request,
                                                  const std::string& upstream)
{
    nettest::RawHttpServer::Reply reply;
    CURL* curl = curl_easy_init();
    if (!curl || upstream.empty()) {
        if (curl)
            curl_easy_cleanup(curl);
        reply.hangUp = true;
        return reply;
    }
    const std::string url = upstream + request.target.substr(request.target.empty() ? 0 : 1);
    curl_slist* headers = nullptr;
    for (const std::string& line : request.headerLines) {
        // libcurl sets its own host, length and connection handling.
        const std::string name = line.substr(0, line.find(':'));
        if (strncasecmp(name.c_str(), "Host", 5) != 0 && strncasecmp(name.c_str(), "Content-Length", 15) != 0
            && strncasecmp(name.c_str(), "Connection", 11) != 0)
            headers = curl_slist_append(headers, line.c_str());
    }
    // A header name without a value tells libcurl to leave out its own "Expect: 100-continue",
    // which can delay larger posts.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.method == "POST") {
        // libcurl keeps this pointer without copying, so the body must outlive the perform call.
        // The explicit size lets zero bytes through.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    long status = 0;
    // An error status such as 500 still counts as CURLE_OK here and is passed on. Failed transfers
    // and the 30-second timeout end in a hang-up.
    if (curl_easy_perform(curl) == CURLE_OK && curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK)
        reply.status = static_cast<int>(status);
    else
        reply.hangUp = true; // the stack is down: so is the proxy, to the game
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return reply;
}

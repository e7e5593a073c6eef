/*
 * Posts form bodies over one libcurl handle that lives as long as the object, so successive posts
 * can reuse a connection. Each post() sets its options again and gathers the response into its own
 * Reply through appendBody. Calls on one object must not overlap, as they share the handle.
 */
#include "support/RawFormPoster.h"

#include <curl/curl.h>

namespace {

size_t appendBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    // Any other count makes libcurl abort the transfer.
    return size * count;
}

} // namespace

RawFormPoster::RawFormPoster()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    m_curl = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded; charset=utf-8");
    // An empty value removes the Expect header, so larger bodies don't wait for a "100 Continue".
    m_headerList = curl_slist_append(headers, "Expect:");
}

RawFormPoster::~RawFormPoster()
{
    curl_easy_cleanup(static_cast<CURL*>(m_curl));
    curl_slist_free_all(static_cast<curl_slist*>(m_headerList));
}

RawFormPoster::Reply RawFormPoster::post(const std::string& url, const std::string& body)
{
    Reply reply;
    CURL* curl = static_cast<CURL*>(m_curl);
    if (!curl)
        return reply;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(m_headerList));
    // libcurl keeps only this pointer, so the body must stay unchanged until the transfer ends.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    reply.transportSucceeded = curl_easy_perform(curl) == CURLE_OK;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    return reply;
}

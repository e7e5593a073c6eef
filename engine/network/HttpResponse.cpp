/*
 * Retains the request at construction and releases it at destruction, so callbacks can read it.
 */
#include "engine/network/HttpResponse.h"

#include "engine/network/HttpRequest.h"

namespace engine {

HttpResponse::HttpResponse(HttpRequest* request)
{
    assignRetained(m_request, request);
}

HttpResponse::~HttpResponse()
{
    if (m_request)
        m_request->release();
}

} // namespace engine

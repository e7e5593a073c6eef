/*
 * Copies the caller's bytes into the request; null data or zero size empties the body.
 */
#include "engine/network/HttpRequest.h"

namespace engine {

HttpRequest::HttpRequest() = default;

void HttpRequest::setRequestData(const char* data, size_t size)
{
    if (data && size > 0)
        m_requestData.assign(data, data + size);
    else
        m_requestData.clear();
}

} // namespace engine

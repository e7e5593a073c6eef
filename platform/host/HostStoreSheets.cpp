/*
 * Gives sheet kinds their text names and takes answered sheets off the back of the open list,
 * newest first.
 */
#include "platform/host/HostStoreSheets.h"

const char* HostStoreSheet::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Purchase:
        return "purchase";
    case Kind::Offerwall:
        return "offerwall";
    case Kind::Video:
        return "video";
    }
    // Reached only by a value outside the three kinds.
    return "";
}

std::optional<HostStoreSheet> HostStoreSheets::closeNewest()
{
    if (m_open.empty())
        return std::nullopt;
    HostStoreSheet sheet = std::move(m_open.back());
    m_open.pop_back();
    return sheet;
}

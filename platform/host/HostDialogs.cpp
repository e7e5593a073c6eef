/*
 * Takes answered dialogs off the back of the open list, newest first.
 */
#include "platform/host/HostDialogs.h"

std::optional<HostDialog> HostDialogs::closeNewest()
{
    if (m_open.empty())
        return std::nullopt;
    HostDialog newest = std::move(m_open.back());
    m_open.pop_back();
    return newest;
}

/*
 * Cuts bytes that arrive in arbitrary pieces into lines of limited length. append gathers them in
 * m_partial, finishLine queues the result, and takeLine hands lines out oldest first.
 */
#include "platform/headless/LineBuffer.h"

void LineBuffer::append(std::string_view bytes)
{
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        if (!m_discarding) {
            // Keeps one byte beyond the limit, which marks a line as too long: with a limit of 10,
            // a line of 15 bytes comes out as 11.
            const size_t room = m_maxLineBytes + 1 - m_partial.size();
            m_partial.append(piece.substr(0, room));
            if (piece.size() >= room && m_partial.size() > m_maxLineBytes)
                m_discarding = true;
        }
        if (end == std::string_view::npos)
            return;
        finishLine();
        bytes.remove_prefix(end + 1);
    }
}

void LineBuffer::finishLine()
{
    if (!m_discarding && !m_partial.empty() && m_partial.back() == '\r')
        m_partial.pop_back();
    m_ready.push_back(std::move(m_partial));
    m_partial.clear();
    m_discarding = false;
}

std::optional<std::string> LineBuffer::takeLine()
{
    if (m_ready.empty())
        return std::nullopt;
    std::string line = std::move(m_ready.front());
    m_ready.pop_front();
    return line;
}

std::optional<std::string> LineBuffer::takeRest()
{
    if (m_partial.empty())
        return std::nullopt;
    // The tail joins the back of the queue, so drain takeLine first or an older line is returned.
    finishLine();
    return takeLine();
}

void LineBuffer::clear()
{
    m_partial.clear();
    m_discarding = false;
    m_ready.clear();
}

/*
 * Keeps a scroll view and a list of its labels in step: each new label joins both, and the oldest
 * leaves both once the list is over its limit.
 */
#include "multi/MultiChatLog.h"

#include "engine/scene/ui/ScrollView.h"

MultiChatLog::MultiChatLog(engine::ScrollView* view, int maxLines, float lineHeight)
    : m_view(view)
    , m_maxLines(maxLines)
    , m_lineHeight(lineHeight)
{
}

void MultiChatLog::add(const std::string& text, engine::Color4B color)
{
    for (engine::Label* line : m_lines)
        line->setPositionY(line->getPositionY() + m_lineHeight);

    engine::Label* label = engine::Label::createWithSystemFont(
        text, "", 26, engine::Size(), engine::TextHAlignment::Left, engine::TextVAlignment::Bottom);
    label->setAnchorPoint(engine::Vec2(0, 0));
    label->setTextColor(color);
    label->setPosition(10, 10);
    m_view->addChild(label);
    m_lines.pushBack(label);

    // The content only grows, one line height at a time. This runs before the trimming below, so
    // the height still counts the line about to go.
    const engine::Size inner = m_view->getInnerContainerSize();
    if (inner.height < m_lines.front()->getPositionY() + m_lineHeight)
        m_view->setInnerContainerSize(engine::Size(m_view->getContentSize().width, inner.height + m_lineHeight));

    if (m_lines.size() > static_cast<size_t>(m_maxLines)) {
        m_view->removeChild(m_lines.front(), true);
        m_lines.erase(0);
    }
}

/*
 * Converts points between screen pixels and design units. The constructor and both size setters
 * end in updateMapping, which derives the scale and viewport that the two conversions read and
 * that make them inverses of each other.
 */
#include "engine/scene/View.h"

#include <algorithm>

namespace engine {

View* View::create(const std::string& title, Size frameSize)
{
    return static_cast<View*>((new View(title, frameSize))->autorelease());
}

View::View(const std::string& title, Size frameSize)
    : m_title(title)
    , m_frameSize(frameSize)
    , m_designSize(frameSize)
{
    updateMapping();
}

void View::setFrameSize(Size frameSize)
{
    m_frameSize = frameSize;
    updateMapping();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy)
{
    m_designSize = Size(width, height);
    m_policy = policy;
    updateMapping();
}

void View::updateMapping()
{
    // Without a usable size the scale falls back to 1, because screenToDesign divides by it.
    if (m_designSize.width <= 0 || m_designSize.height <= 0 || m_frameSize.width <= 0 || m_frameSize.height <= 0) {
        m_scale = 1;
        m_viewport = Rect(Vec2(), m_frameSize);
        return;
    }
    // Show-all: the largest uniform scale at which the whole design fits.
    m_scale = std::min(m_frameSize.width / m_designSize.width, m_frameSize.height / m_designSize.height);
    // A 960x640 design in a 1920x1080 frame has ratios 2 and 1.6875; the smaller gives 1620x1080,
    // centred with bars of 150 pixels left and right.
    const float width = m_designSize.width * m_scale;
    const float height = m_designSize.height * m_scale;
    m_viewport = Rect((m_frameSize.width - width) / 2, (m_frameSize.height - height) / 2, width, height);
}

Vec2 View::screenToDesign(Vec2 screenPoint) const
{
    // Nothing is clamped, so a point on a bar yields coordinates outside the design area.
    const float x = (screenPoint.x - m_viewport.minX()) / m_scale;
    const float yFromTop = (screenPoint.y - m_viewport.minY()) / m_scale;
    return Vec2(x, m_designSize.height - yFromTop);
}

Vec2 View::designToScreen(Vec2 designPoint) const
{
    return Vec2(m_viewport.minX() + designPoint.x * m_scale,
                m_viewport.minY() + (m_designSize.height - designPoint.y) * m_scale);
}

} // namespace engine

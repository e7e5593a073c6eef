#include "engine/scene/ProgressTimer.h"

#include "engine/image/Texture.h"
#include "engine/render/Canvas.h"
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <cmath>

namespace engine {

ProgressTimer* ProgressTimer::create(Sprite* sprite)
{
    auto* timer = new ProgressTimer();
    timer->setAnchorPoint(Vec2(0.5f, 0.5f));
    timer->setSprite(sprite);
    timer->setCascadeOpacityEnabled(true);
    timer->setCascadeColorEnabled(true);
    return finishCreate(timer, true);
}

ProgressTimer::~ProgressTimer()
{
    if (m_sprite)
        m_sprite->release();
}

std::string ProgressTimer::getImagePath() const
{
    return m_sprite ? m_sprite->getImagePath() : std::string();
}

void ProgressTimer::setSprite(Sprite* sprite)
{
    assignRetained(m_sprite, sprite);
    setContentSize(sprite ? sprite->getContentSize() : Size());
    noteLookChange();
}

void ProgressTimer::setPercentage(float percentage)
{
    if (std::isnan(percentage))
        return; // keeps the bar as it is
    const float clamped = std::clamp(percentage, 0.0f, 100.0f);
    if (clamped == m_percentage)
        return;
    m_percentage = clamped;
    noteLookChange();
}

void ProgressTimer::setMidpoint(Vec2 midpoint)
{
    m_midpoint = Vec2(std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f));
    noteLookChange();
}

void ProgressTimer::setBarChangeRate(Vec2 rate)
{
    m_barChangeRate = Vec2(std::clamp(rate.x, 0.0f, 1.0f), std::clamp(rate.y, 0.0f, 1.0f));
    noteLookChange();
}

Rect ProgressTimer::getVisibleRect() const
{
    // Along an axis that changes, the shown part grows from the midpoint
    // (0: from the start, 1: from the end, between: both ways); an axis that
    // does not change is shown whole.
    const Size size = getContentSize();
    const float fraction = m_percentage / 100.0f;
    auto axis = [fraction](float length, float mid, float rate, float& start, float& extent) {
        const float shown = length * (1 - rate + rate * fraction);
        start = (length - shown) * mid;
        extent = shown;
    };
    float x, w, y, h;
    axis(size.width, m_midpoint.x, m_barChangeRate.x, x, w);
    axis(size.height, m_midpoint.y, m_barChangeRate.y, y, h);
    return Rect(x, y, w, h);
}

void ProgressTimer::draw(Canvas& canvas, const AffineTransform& nodeToWorld) const
{
    // The canvas draws bars that fill from the left, which is all the game uses.
    if (!m_sprite || !m_sprite->getTexture())
        return;
    canvas.drawProgressBar(*m_sprite->getTexture(), m_sprite->getTextureRect(), m_percentage, nodeToWorld,
                           {getDisplayedOpacity(), getDisplayedColor()});
}

} // namespace engine

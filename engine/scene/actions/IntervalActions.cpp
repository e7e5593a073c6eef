/*
 * Moves, scales, turns and fades a node by interpolation. startWithTarget records the node's
 * value, and update works out each new value from that record and the progress, not from the
 * previous step, so rounding errors do not add up. startWithTarget therefore has to run before
 * update. The overrides call their base first, because MoveTo and ScaleBy go on to read the start
 * values it stored.
 */
#include "engine/scene/actions/IntervalActions.h"

#include "engine/scene/Node.h"

#include <cmath>

namespace engine {

MoveBy* MoveBy::create(float duration, Vec2 delta)
{
    return static_cast<MoveBy*>((new MoveBy(duration, delta))->autorelease());
}

void MoveBy::startWithTarget(Node* target)
{
    IntervalAction::startWithTarget(target);
    m_start = target->getPosition();
}

void MoveBy::update(float progress)
{
    if (m_target)
        m_target->setPosition(m_start + m_delta * progress);
}

MoveTo* MoveTo::create(float duration, Vec2 position)
{
    return static_cast<MoveTo*>((new MoveTo(duration, position))->autorelease());
}

void MoveTo::startWithTarget(Node* target)
{
    MoveBy::startWithTarget(target);
    // The inherited update needs a delta, so the fixed end is turned into one: from (10, 0) to
    // (30, 0) the delta is (20, 0), and progress 0.5 puts the node at (20, 0).
    m_delta = m_end - m_start;
}

ScaleTo* ScaleTo::create(float duration, float scale)
{
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY)
{
    return static_cast<ScaleTo*>((new ScaleTo(duration, scaleX, scaleY))->autorelease());
}

void ScaleTo::startWithTarget(Node* target)
{
    IntervalAction::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}

void ScaleTo::update(float progress)
{
    if (m_target)
        m_target->setScale(m_startX + (m_endX - m_startX) * progress, m_startY + (m_endY - m_startY) * progress);
}

ScaleBy* ScaleBy::create(float duration, float scale)
{
    return create(duration, scale, scale);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY)
{
    return static_cast<ScaleBy*>((new ScaleBy(duration, scaleX, scaleY))->autorelease());
}

void ScaleBy::startWithTarget(Node* target)
{
    ScaleTo::startWithTarget(target);
    // Derived anew at each start, so a second run goes on from the size reached: a factor of 2
    // takes 1.5 to 3, then 3 to 6.
    m_endX = m_startX * m_byX;
    m_endY = m_startY * m_byY;
}

RotateBy* RotateBy::create(float duration, float degrees)
{
    return static_cast<RotateBy*>((new RotateBy(duration, degrees))->autorelease());
}

void RotateBy::startWithTarget(Node* target)
{
    IntervalAction::startWithTarget(target);
    m_start = target->getRotation();
}

void RotateBy::update(float progress)
{
    if (m_target)
        m_target->setRotation(m_start + m_degrees * progress);
}

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    return static_cast<FadeTo*>((new FadeTo(duration, opacity))->autorelease());
}

void FadeTo::startWithTarget(Node* target)
{
    IntervalAction::startWithTarget(target);
    m_start = target->getOpacity();
}

void FadeTo::update(float progress)
{
    if (!m_target)
        return;
    // Worked in float, as the end may lie below the start. From 255 to 0 at progress 0.5 the value
    // is 127.5, which lround makes 128; a bare cast would cut it to 127.
    const float value = m_start + (static_cast<float>(m_end) - m_start) * progress;
    m_target->setOpacity(static_cast<uint8_t>(std::lround(value)));
}

FadeIn* FadeIn::create(float duration)
{
    return static_cast<FadeIn*>((new FadeIn(duration))->autorelease());
}

FadeOut* FadeOut::create(float duration)
{
    return static_cast<FadeOut*>((new FadeOut(duration))->autorelease());
}

DelayTime* DelayTime::create(float duration)
{
    return static_cast<DelayTime*>((new DelayTime(duration))->autorelease());
}

} // namespace engine

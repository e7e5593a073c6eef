/*
 * Bends the progress of an inner interval action by a power. The wrapper keeps the clock, using
 * the inner duration, and passes on only start, update and stop, so the inner step is not called.
 */
#include "engine/scene/actions/EaseActions.h"

#include <cassert>
#include <cmath>

namespace engine {

// A rate not above zero becomes 1, which leaves progress unchanged.
EaseRateAction::EaseRateAction(IntervalAction* inner, float rate)
    : IntervalAction(inner ? inner->getDuration() : 0)
    , m_inner(inner)
    , m_rate(rate > 0 ? rate : 1)
{
    assert(inner);
    m_inner->retain();
}

EaseRateAction::~EaseRateAction()
{
    m_inner->release();
}

void EaseRateAction::startWithTarget(Node* target)
{
    IntervalAction::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void EaseRateAction::stop()
{
    m_inner->stop();
    IntervalAction::stop();
}

EaseIn* EaseIn::create(IntervalAction* inner, float rate)
{
    return static_cast<EaseIn*>((new EaseIn(inner, rate))->autorelease());
}

void EaseIn::update(float progress)
{
    // At rate 2, progress 0.5 becomes 0.25.
    m_inner->update(std::pow(progress, m_rate));
}

EaseOut* EaseOut::create(IntervalAction* inner, float rate)
{
    return static_cast<EaseOut*>((new EaseOut(inner, rate))->autorelease());
}

void EaseOut::update(float progress)
{
    // At rate 2, progress 0.25 becomes 0.5.
    m_inner->update(std::pow(progress, 1 / m_rate));
}

} // namespace engine

/*
 * Turns frame times into progress for update and tracks when an action is done; starting resets
 * that state, so an action can run again.
 */
#include "engine/scene/actions/Action.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node* target)
{
    m_target = target;
}

void IntervalAction::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    m_elapsed = 0;
}

void IntervalAction::step(float dt)
{
    m_elapsed += dt;
    if (m_duration <= 0 || m_elapsed + kTimeTolerance >= m_duration) {
        // Passing exactly 1 lands the action on its end value whatever the rounding.
        update(1);
        return;
    }
    update(std::clamp(m_elapsed / m_duration, 0.0f, 1.0f));
}

bool IntervalAction::isDone() const
{
    return m_elapsed + kTimeTolerance >= m_duration;
}

void InstantAction::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    m_done = false;
}

void InstantAction::step(float)
{
    m_done = true;
    update(1);
}

} // namespace engine

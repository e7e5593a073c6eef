/*
 * Combines finite actions one after another, side by side or in an endless loop. Sequence and
 * Spawn turn their own progress back into seconds and give each part its share, starting and
 * stopping the parts themselves, while RepeatForever steps its inner action with real time. A part
 * may end the whole composite during its update, which clears m_target, so the loops check it
 * before going on.
 */
#include "engine/scene/actions/CompositeActions.h"

#include <algorithm>
#include <cassert>

namespace engine {

namespace {

float totalDuration(const RefVector<FiniteTimeAction>& actions)
{
    float total = 0;
    for (FiniteTimeAction* action : actions)
        total += action->getDuration();
    return total;
}

float longestDuration(const RefVector<FiniteTimeAction>& actions)
{
    float longest = 0;
    for (FiniteTimeAction* action : actions)
        longest = std::max(longest, action->getDuration());
    return longest;
}

RefVector<FiniteTimeAction> toVector(std::initializer_list<FiniteTimeAction*> actions)
{
    RefVector<FiniteTimeAction> result;
    for (FiniteTimeAction* action : actions) {
        assert(action);
        // Where assertions are compiled out, a null entry is skipped.
        if (action)
            result.pushBack(action);
    }
    return result;
}

} // namespace

// --- Sequence ---

Sequence::Sequence(const RefVector<FiniteTimeAction>& actions)
    : IntervalAction(totalDuration(actions))
    , m_actions(actions)
{
}

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions)
{
    return create(toVector(actions));
}

Sequence* Sequence::create(const RefVector<FiniteTimeAction>& actions)
{
    return static_cast<Sequence*>((new Sequence(actions))->autorelease());
}

void Sequence::startWithTarget(Node* target)
{
    IntervalAction::startWithTarget(target);
    m_current = 0;
    m_partStart = 0;
    m_currentStarted = false;
}

void Sequence::update(float progress)
{
    const float time = progress >= 1 ? m_duration : progress * m_duration;
    // One call may pass through several parts. With parts of 0.5, 0 and 1 s, progress 0.4 is 0.6
    // s: the first part gets 1 and stops, the instant one starts, gets 1 and stops, and the third
    // starts and gets 0.1.
    while (m_target && m_current < m_actions.size()) {
        FiniteTimeAction* part = m_actions[m_current];
        if (!m_currentStarted) {
            part->startWithTarget(m_target);
            m_currentStarted = true;
        }
        const float partEnd = m_partStart + part->getDuration();
        // While time does not run backwards, a part of zero length fails this test and never
        // reaches the division. The clamp covers a part that started up to the tolerance early,
        // where the difference is slightly negative.
        if (time + kTimeTolerance < partEnd) {
            part->update(std::clamp((time - m_partStart) / part->getDuration(), 0.0f, 1.0f));
            return;
        }
        // This part is over; what is left of the frame goes to the next one.
        part->update(1);
        if (!m_target)
            return; // the part ended the whole sequence (its node was removed)
        part->stop();
        // Taken from the planned end, not the current time, so late frames do not add up to drift.
        m_partStart = partEnd;
        ++m_current;
        m_currentStarted = false;
    }
}

void Sequence::stop()
{
    if (m_currentStarted && m_current < m_actions.size()) {
        // Cleared before the call, so a stop re-entered from it finds no running part.
        m_currentStarted = false;
        m_actions[m_current]->stop();
    }
    IntervalAction::stop();
}

// --- Spawn ---

Spawn::Spawn(const RefVector<FiniteTimeAction>& actions)
    : IntervalAction(longestDuration(actions))
    , m_actions(actions)
    , m_finished(actions.size(), false)
{
}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions)
{
    return static_cast<Spawn*>((new Spawn(toVector(actions)))->autorelease());
}

void Spawn::startWithTarget(Node* target)
{
    IntervalAction::startWithTarget(target);
    std::fill(m_finished.begin(), m_finished.end(), false);
    for (FiniteTimeAction* action : m_actions)
        action->startWithTarget(target);
}

void Spawn::update(float progress)
{
    const float time = progress >= 1 ? m_duration : progress * m_duration;
    for (size_t i = 0; i < m_actions.size() && m_target; ++i) {
        if (m_finished[i])
            continue;
        FiniteTimeAction* part = m_actions[i];
        // A part of zero length is over on the first update, so the division is not reached for
        // it. With parts of 1 and 2 s, progress 0.75 is 1.5 s: the first gets 1 and the second
        // 0.75.
        const bool over = time + kTimeTolerance >= part->getDuration();
        part->update(over ? 1 : std::clamp(time / part->getDuration(), 0.0f, 1.0f));
        // If the target is gone, stop() has already run and stopped this part along with the other
        // unfinished ones.
        if (over && m_target) {
            m_finished[i] = true;
            part->stop();
        }
    }
}

void Spawn::stop()
{
    for (size_t i = 0; i < m_actions.size(); ++i) {
        if (!m_finished[i]) {
            m_finished[i] = true;
            m_actions[i]->stop();
        }
    }
    IntervalAction::stop();
}

// --- RepeatForever ---

RepeatForever::RepeatForever(IntervalAction* action)
    : m_inner(action)
{
    assert(action);
    m_inner->retain();
}

RepeatForever::~RepeatForever()
{
    m_inner->release();
}

RepeatForever* RepeatForever::create(IntervalAction* action)
{
    return static_cast<RepeatForever*>((new RepeatForever(action))->autorelease());
}

void RepeatForever::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void RepeatForever::step(float dt)
{
    m_inner->step(dt);
    // Each round starts where the last one left the node; the time past its
    // end goes to the new round. A round of no duration runs once per frame.
    while (m_target && m_inner->isDone()) {
        // Read before the restart, which sets the elapsed time back to 0. For an inner action of
        // 0.1 s and a frame of 0.25 s, the overflow is 0.15, then 0.05, which leaves the third
        // round half done.
        const float overflow = m_inner->getElapsed() - m_inner->getDuration();
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        // An inner action of zero duration is done again after every step with its overflow
        // undiminished, so without this exit the loop would not end.
        if (m_inner->getDuration() <= 0 || overflow <= IntervalAction::kTimeTolerance)
            break;
        m_inner->step(overflow);
    }
}

void RepeatForever::stop()
{
    m_inner->stop();
    Action::stop();
}

} // namespace engine

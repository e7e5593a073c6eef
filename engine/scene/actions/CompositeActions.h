#pragma once

#include "engine/base/RefVector.h"
#include "engine/scene/actions/Action.h"

#include <initializer_list>
#include <vector>

namespace engine {

// Runs its actions one after the other. Time left over when one ends in the
// middle of a frame goes to the next, so a sequence lasts exactly the sum of
// its parts; instant actions fire when the time reaches them.
class Sequence : public IntervalAction {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const RefVector<FiniteTimeAction>& actions);

    void startWithTarget(Node* target) override;
    void update(float progress) override;
    void stop() override;

private:
    explicit Sequence(const RefVector<FiniteTimeAction>& actions);

    RefVector<FiniteTimeAction> m_actions;
    size_t m_current = 0;   // the part now running
    float m_partStart = 0;  // when it began, in seconds from the sequence's start
    bool m_currentStarted = false;
};

// Runs its actions together; lasts as long as the longest.
class Spawn : public IntervalAction {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);

    void startWithTarget(Node* target) override;
    void update(float progress) override;
    void stop() override;

private:
    explicit Spawn(const RefVector<FiniteTimeAction>& actions);

    RefVector<FiniteTimeAction> m_actions;
    std::vector<bool> m_finished;
};

// Restarts its action each time it ends, carrying the time over; never done.
class RepeatForever : public Action {
public:
    static RepeatForever* create(IntervalAction* action);

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    bool isEndlessLook() const override { return m_inner->changesOnlyLook(); }

private:
    explicit RepeatForever(IntervalAction* action);
    ~RepeatForever() override;

    IntervalAction* m_inner; // retained
};

} // namespace engine

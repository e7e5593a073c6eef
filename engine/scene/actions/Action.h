#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Something that changes a node over time. Run it with `node->runAction(a)`;
// the action manager steps it once per frame with the frame's delta time and
// drops it when it is done or its node is cleaned up. An action runs on one
// node at a time: make a new one for each node.
class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    virtual void startWithTarget(Node* target);
    // Advances by `dt` seconds of the frame.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    // Called once when the action ends or is removed.
    virtual void stop() { m_target = nullptr; }
    // True for an action that never ends and only changes how its node looks
    // (a spinner's endless turn): on a node that is not shown nobody sees
    // it, so it is no reason for a sleeping platform to run frames.
    virtual bool isEndlessLook() const { return false; }

    Node* getTarget() const { return m_target; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }

protected:
    Action() = default;

    Node* m_target = nullptr; // not owned; the action manager keeps the node alive while stepping
    int m_tag = kInvalidTag;
};

// An action with a known duration (zero for instant ones).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }

    // Applies the action at `progress` (0 at the start, 1 at the end). The
    // composite actions drive their parts through this.
    virtual void update(float progress) = 0;
    // True when all the action does is move, scale, turn or fade its node, or wait.
    virtual bool changesOnlyLook() const { return false; }

protected:
    explicit FiniteTimeAction(float duration)
        : m_duration(duration)
    {
    }

    float m_duration;
};

// Runs over its duration. Frames add up exactly: an action of N/60 s ends in
// the N-th frame of 1/60 s (a tenth of a millisecond of rounding is forgiven).
class IntervalAction : public FiniteTimeAction {
public:
    static constexpr float kTimeTolerance = 1e-4f;

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float getElapsed() const { return m_elapsed; }

protected:
    // A negative duration, or one that is not a number, makes an action that ends at once.
    explicit IntervalAction(float duration)
        : FiniteTimeAction(duration > 0 ? duration : 0)
    {
    }

    float m_elapsed = 0;
};

// Happens at once, in the first frame it is stepped.
class InstantAction : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return m_done; }

protected:
    InstantAction()
        : FiniteTimeAction(0)
    {
    }

    bool m_done = false;
};

} // namespace engine

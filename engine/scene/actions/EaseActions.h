#pragma once

#include "engine/scene/actions/Action.h"

namespace engine {

// Shapes the progress of an interval action.
class EaseRateAction : public IntervalAction {
public:
    void startWithTarget(Node* target) override;
    void stop() override;

protected:
    EaseRateAction(IntervalAction* inner, float rate);
    ~EaseRateAction() override;

    IntervalAction* m_inner; // retained
    float m_rate;
};

// Starts slowly: progress t becomes t^rate.
class EaseIn : public EaseRateAction {
public:
    static EaseIn* create(IntervalAction* inner, float rate);
    void update(float progress) override;

private:
    using EaseRateAction::EaseRateAction;
};

// Ends slowly: progress t becomes t^(1/rate).
class EaseOut : public EaseRateAction {
public:
    static EaseOut* create(IntervalAction* inner, float rate);
    void update(float progress) override;

private:
    using EaseRateAction::EaseRateAction;
};

} // namespace engine

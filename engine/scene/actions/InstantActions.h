#pragma once

#include "engine/scene/actions/Action.h"

#include <functional>

namespace engine {

// Calls a function once. The node may be removed inside it: the action
// manager keeps the node alive until the call returns.
class CallFunc : public InstantAction {
public:
    static CallFunc* create(std::function<void()> function);
    void update(float progress) override;

private:
    explicit CallFunc(std::function<void()> function)
        : m_function(std::move(function))
    {
    }

    std::function<void()> m_function;
};

// Removes the node from its parent, with cleanup, which also ends this action.
class RemoveSelf : public InstantAction {
public:
    static RemoveSelf* create();
    void update(float progress) override;

private:
    RemoveSelf() = default;
};

} // namespace engine

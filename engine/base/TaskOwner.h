#pragma once

#include <functional>
#include <memory>

namespace engine {

// Binds the tasks an object hands to the engine thread to the object's life:
// a task posted on its behalf is dropped, unrun, when the object is gone by
// the time the task's frame comes. The object keeps a `TaskOwner` as a
// member; it lives and dies on the engine thread.
//
// A worker never touches the owner itself: it posts through a `Handle`,
// copied on the engine thread when the work was handed out.
//
//     m_tasks.post([this] { m_delegate->onFail(); });
//     worker.run([owner = m_tasks.handle(), this] { ...; owner.post([this] { done(); }); });
class TaskOwner {
public:
    class Handle {
    public:
        Handle() = default;
        // Any thread. Queues `task` for the engine thread's next frame.
        void post(std::function<void()> task) const;
        // Engine thread: whether the owner is gone. A task that calls out
        // more than once checks again after each call, since the one it
        // calls may destroy the owner.
        bool ownerGone() const { return m_token.expired(); }

    private:
        friend class TaskOwner;
        explicit Handle(std::weak_ptr<const int> token)
            : m_token(std::move(token))
        {
        }
        std::weak_ptr<const int> m_token;
    };

    TaskOwner() = default;
    TaskOwner(const TaskOwner&) = delete;
    TaskOwner& operator=(const TaskOwner&) = delete;

    // Engine thread.
    void post(std::function<void()> task) const { handle().post(std::move(task)); }
    Handle handle() const { return Handle(m_token); }
    // Drops the tasks posted so far that have not run yet; later ones run.
    void dropPending() { m_token = std::make_shared<const int>(0); }

private:
    std::shared_ptr<const int> m_token = std::make_shared<const int>(0);
};

} // namespace engine

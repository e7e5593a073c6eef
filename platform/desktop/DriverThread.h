#pragma once

#include <functional>
#include <memory>
#include <string>

class LineChannel;

// Serves the automation driver beside the window's own loop. The channel
// blocks while it waits for a request, so a thread of its own reads it; each
// request is then answered on the engine thread, between two frames, when the
// window's loop calls `serve`, and the thread writes the answer back before it
// reads the next request. `wakeUp` is called on the thread when a request
// arrives, so that a loop asleep while the game is still answers it at once.
class DriverThread {
public:
    DriverThread(std::unique_ptr<LineChannel> channel, std::function<void()> wakeUp);
    // Waits a moment for an answer still being written, then leaves the
    // reader to the end of the process: a blocked read cannot be interrupted.
    ~DriverThread();
    DriverThread(const DriverThread&) = delete;
    DriverThread& operator=(const DriverThread&) = delete;

    // Answers the request that arrived, if any, with `handle`. True when one was answered.
    bool serve(const std::function<std::string(const std::string&)>& handle);

    // What the loop and the reader share; the reader may outlive the loop.
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

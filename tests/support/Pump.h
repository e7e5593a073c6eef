#pragma once

#include "engine/base/TaskQueue.h"

#include <chrono>
#include <functional>
#include <thread>

namespace nettest {

// The event pump of the tests that talk to real peers: plays the engine's
// frames, running what workers posted to the engine thread until `done`
// holds or the time is up. Returns `done()`.
inline bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        engine::engineThreadQueue().runPending();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Runs frames for a while, for checks that nothing (more) arrives.
inline void pumpFor(std::chrono::milliseconds duration)
{
    pumpUntil([] { return false; }, duration);
}

} // namespace nettest

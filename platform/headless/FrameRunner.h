#pragma once

// What the driver needs of whoever runs the engine: frames on demand
// (headless) or a wait for real ones (a window).
class FrameRunner {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    virtual ~FrameRunner() = default;
    // One frame of 1/60 s: queued engine-thread work, network replies,
    // scheduler and actions, input.
    virtual void runFrame() = 0;
    // Seconds of engine time since start.
    virtual double time() const = 0;
    // The game ended its main loop (or the Java activity was asked to exit).
    virtual bool ended() const = 0;
};

#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Ref;

// Timers and per-frame updates, grouped by target (usually a node). Targets
// are not retained; a node unschedules its own when cleaned up or freed, any
// other target must do so before it goes away. While a callback runs its
// target is kept alive, so the callback may remove its node.
//
// One frame, in order: the per-frame updates (ascending priority, ties in
// order of arrival), then the timers (in order of scheduling). What is
// scheduled during a frame first runs in the next one.
//
// Intervals shorter than a frame: a timer catches up. It fires once for each
// whole interval that elapsed, so a 0.01 s timer fires 1 or 2 times in a frame
// of 1/60 s and exactly 100 times in one second, each call getting the
// interval as its delta. The time left over carries to the next frame. An
// interval of 0 fires once per frame with the frame's delta.
class Scheduler {
public:
    static constexpr unsigned kRepeatForever = UINT_MAX;
    // Rounding that a timer forgives, so that 60 frames of 1/60 s make one second.
    static constexpr float kTimeTolerance = 1e-4f;

    using Callback = std::function<void(float)>;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Fires `repeat` + 1 times (kRepeatForever: until unscheduled): first
    // after `delay` seconds, then every `interval`. Scheduling the same key
    // for the same target again replaces the timer. `paused` applies when the
    // target has nothing scheduled yet.
    void schedule(Callback callback, Ref* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void schedule(Callback callback, Ref* target, float interval, bool paused, const std::string& key)
    {
        schedule(std::move(callback), target, interval, kRepeatForever, 0, paused, key);
    }
    void unschedule(const std::string& key, const Ref* target);
    bool isScheduled(const std::string& key, const Ref* target) const;

    // One update callback per target, called every frame with the frame's delta.
    void scheduleUpdate(Callback callback, Ref* target, int priority, bool paused);
    void unscheduleUpdate(const Ref* target);

    void unscheduleAllForTarget(const Ref* target);
    void unscheduleAll();

    void pauseTarget(const Ref* target);
    void resumeTarget(const Ref* target);
    bool isTargetPaused(const Ref* target) const;

    void update(float dt);

    // Seconds until something scheduled must run: 0 while a per-frame update
    // or a timer of interval 0 runs, the time to the earliest timer
    // otherwise, infinity when nothing is scheduled. Paused targets count
    // for nothing. A platform that sleeps while the game is still reads it.
    float secondsUntilDue() const;

    // Runs `task` on the engine thread at the start of the next frame; safe
    // from any thread (it posts to `engine::runOnEngineThread`).
    void runOnEngineThread(std::function<void()> task);

private:
    struct Timer;
    struct UpdateEntry;
    struct Target;

    Target* targetFor(const Ref* target) const;
    Target& ensureTarget(Ref* target, bool paused);
    void runTimer(Timer& timer, Ref* target, float dt);
    void compact();

    std::vector<std::unique_ptr<Target>> m_targets; // in order of arrival
    std::unordered_map<const Ref*, Target*> m_byTarget;
    std::vector<std::unique_ptr<UpdateEntry>> m_updates; // sorted by priority, then arrival
    bool m_updating = false;
    bool m_needsCompaction = false;
};

} // namespace engine

/*
 * Drives per-frame updates and keyed timers for targets. Scheduling calls file entries under a
 * target's record, found through a lookup map; `update` runs the update callbacks in priority
 * order first, then the timers, target by target. Cancelling only sets `removed` flags, and
 * `compact` frees the flagged entries later, so a callback can cancel itself or others while the
 * loops still hold pointers. A target is retained only while its callback runs, so it must be
 * unscheduled before it is destroyed.
 */
#include "engine/scene/Scheduler.h"

#include "engine/base/Ref.h"
#include "engine/base/TaskQueue.h"

#include <algorithm>
#include <limits>

namespace engine {

struct Scheduler::Timer {
    std::string key;
    Callback callback;
    float interval = 0;
    unsigned repeat = 0; // firings left after the next one; kRepeatForever never runs out
    float delay = 0;
    bool waitingForDelay = false;
    // Time counted toward `delay` while `waitingForDelay` is set, and toward `interval` after
    // that.
    float elapsed = 0;
    bool removed = false;
};

struct Scheduler::UpdateEntry {
    Ref* target = nullptr;
    Callback callback;
    int priority = 0;
    bool removed = false;
};

struct Scheduler::Target {
    Ref* target = nullptr;
    std::vector<std::unique_ptr<Timer>> timers;
    UpdateEntry* update = nullptr; // owned by Scheduler::m_updates
    bool paused = false;
    bool removed = false;

    // Flagged timers count as gone, so `compact` can drop a target whose last entry was cancelled;
    // its paused state goes with it.
    bool empty() const
    {
        const bool noTimers = std::all_of(timers.begin(), timers.end(), [](auto& t) { return t->removed; });
        return noTimers && (!update || update->removed);
    }
};

// Defined here, where the nested structs are complete, because destroying a `unique_ptr` needs the
// full type.
Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler::Target* Scheduler::targetFor(const Ref* target) const
{
    auto it = m_byTarget.find(target);
    return it == m_byTarget.end() ? nullptr : it->second;
}

// `paused` matters only for a new record; an existing one keeps its current state. The returned
// reference survives growth of `m_targets`, since each record is its own heap object.
Scheduler::Target& Scheduler::ensureTarget(Ref* target, bool paused)
{
    if (Target* existing = targetFor(target))
        return *existing;
    auto entry = std::make_unique<Target>();
    entry->target = target;
    entry->paused = paused;
    Target* raw = entry.get();
    m_targets.push_back(std::move(entry));
    m_byTarget[target] = raw;
    return *raw;
}

void Scheduler::schedule(Callback callback, Ref* target, float interval, unsigned repeat, float delay, bool paused,
                         const std::string& key)
{
    if (!callback || !target)
        return;
    Target& entry = ensureTarget(target, paused);
    // A key names at most one live timer per target: the old one is flagged and the new one starts
    // from zero elapsed time.
    for (auto& timer : entry.timers) {
        if (!timer->removed && timer->key == key) {
            timer->removed = true;
            m_needsCompaction = true;
        }
    }
    auto timer = std::make_unique<Timer>();
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = std::max(0.0f, interval);
    timer->repeat = repeat;
    timer->delay = std::max(0.0f, delay);
    // Without a delay the first firing comes after one full interval: interval 2 and delay 0 fire
    // at 2, 4, 6.
    timer->waitingForDelay = delay > 0;
    entry.timers.push_back(std::move(timer));
}

void Scheduler::unschedule(const std::string& key, const Ref* target)
{
    Target* entry = targetFor(target);
    if (!entry)
        return;
    for (auto& timer : entry->timers) {
        if (!timer->removed && timer->key == key) {
            timer->removed = true;
            m_needsCompaction = true;
        }
    }
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const
{
    const Target* entry = targetFor(target);
    if (!entry)
        return false;
    return std::any_of(entry->timers.begin(), entry->timers.end(),
                       [&](auto& timer) { return !timer->removed && timer->key == key; });
}

void Scheduler::scheduleUpdate(Callback callback, Ref* target, int priority, bool paused)
{
    if (!callback || !target)
        return;
    Target& entry = ensureTarget(target, paused);
    if (entry.update && !entry.update->removed) {
        // Already updating: keep the place, take the new callback.
        entry.update->callback = std::move(callback);
        return;
    }
    auto update = std::make_unique<UpdateEntry>();
    update->target = target;
    update->callback = std::move(callback);
    update->priority = priority;
    entry.update = update.get();
    // Stable: after every entry of lower or equal priority.
    auto position = std::upper_bound(m_updates.begin(), m_updates.end(), priority,
                                     [](int p, const auto& e) { return p < e->priority; });
    m_updates.insert(position, std::move(update));
}

void Scheduler::unscheduleUpdate(const Ref* target)
{
    Target* entry = targetFor(target);
    if (!entry || !entry->update || entry->update->removed)
        return;
    entry->update->removed = true;
    m_needsCompaction = true;
}

void Scheduler::unscheduleAllForTarget(const Ref* target)
{
    Target* entry = targetFor(target);
    if (!entry)
        return;
    for (auto& timer : entry->timers)
        timer->removed = true;
    if (entry->update)
        entry->update->removed = true;
    entry->removed = true;
    // Unmapped at once, so scheduling the same target again before compaction builds a fresh
    // record instead of reviving this one.
    m_byTarget.erase(target);
    m_needsCompaction = true;
}

void Scheduler::unscheduleAll()
{
    for (auto& entry : m_targets) {
        for (auto& timer : entry->timers)
            timer->removed = true;
        if (entry->update)
            entry->update->removed = true;
        entry->removed = true;
    }
    m_byTarget.clear();
    m_needsCompaction = true;
    // Inside `update` the loops still hold pointers to these entries, so freeing waits for the
    // `compact` at its end.
    if (!m_updating)
        compact();
}

void Scheduler::pauseTarget(const Ref* target)
{
    if (Target* entry = targetFor(target))
        entry->paused = true;
}

void Scheduler::resumeTarget(const Ref* target)
{
    if (Target* entry = targetFor(target))
        entry->paused = false;
}

bool Scheduler::isTargetPaused(const Ref* target) const
{
    const Target* entry = targetFor(target);
    return entry && entry->paused;
}

// Infinity means nothing is waiting, paused targets being left out; a live update callback makes
// the answer 0. A timer with interval 0.5 and 0.2 elapsed gives 0.3.
float Scheduler::secondsUntilDue() const
{
    float soonest = std::numeric_limits<float>::infinity();
    for (const auto& entry : m_targets) {
        if (entry->removed || entry->paused)
            continue;
        if (entry->update && !entry->update->removed)
            return 0;
        for (const auto& timer : entry->timers) {
            if (timer->removed)
                continue;
            const float threshold = timer->waitingForDelay ? timer->delay : timer->interval;
            soonest = std::min(soonest, std::max(0.0f, threshold - timer->elapsed));
        }
    }
    return soonest;
}

// Fires once for each threshold the elapsed time covers and carries the remainder over: from zero,
// interval 0.1 with dt 0.23 fires twice, reporting 0.1 each time, and keeps 0.03. An interval of 0
// fires once a frame and reports the whole elapsed time.
void Scheduler::runTimer(Timer& timer, Ref* target, float dt)
{
    timer.elapsed += dt;
    for (;;) {
        const float threshold = timer.waitingForDelay ? timer.delay : timer.interval;
        // Never forgive more than half an interval: a tolerance as long as
        // the interval itself would let the timer fall due forever.
        const float tolerance = std::min(kTimeTolerance, threshold / 2);
        if (timer.elapsed + tolerance < threshold)
            return;
        const bool everyFrame = !timer.waitingForDelay && timer.interval == 0;
        const float reported = everyFrame ? timer.elapsed : threshold;
        timer.elapsed = everyFrame ? 0 : std::max(0.0f, timer.elapsed - threshold);
        timer.waitingForDelay = false;
        const bool last = timer.repeat == 0;
        if (!last && timer.repeat != kRepeatForever)
            --timer.repeat;
        if (last) {
            timer.removed = true;
            m_needsCompaction = true;
        }
        // The target stays alive through its callback, which may remove it.
        target->retain();
        timer.callback(reported);
        target->release();
        // The callback may have cancelled this timer; the object itself is still there, as erasing
        // waits for `compact`.
        if (timer.removed || everyFrame)
            return;
    }
}

void Scheduler::update(float dt)
{
    m_updating = true;

    // A snapshot: callbacks may schedule new updates, which wait for the next
    // frame. Entries are only freed by compaction, after the loop.
    std::vector<UpdateEntry*> updates;
    updates.reserve(m_updates.size());
    for (auto& update : m_updates)
        updates.push_back(update.get());
    for (UpdateEntry* update : updates) {
        if (update->removed)
            continue;
        // Looked up at this point because an earlier callback in the same frame may have paused
        // this target.
        Target* entry = targetFor(update->target);
        if (!entry || entry->paused)
            continue;
        Ref* target = update->target;
        target->retain();
        update->callback(dt);
        target->release();
    }

    // Counted before any timer runs: a callback may schedule on a target
    // further down the list, and that timer waits for the next frame too.
    // Nothing is erased before compaction, so the counts stay valid.
    std::vector<size_t> timerCounts;
    timerCounts.reserve(m_targets.size());
    for (auto& entry : m_targets)
        timerCounts.push_back(entry->timers.size());
    for (size_t i = 0; i < timerCounts.size(); ++i) {
        // Indexes rather than iterators: a callback that schedules may reallocate `m_targets` or
        // the timer list.
        Target* entry = m_targets[i].get();
        if (entry->removed || entry->paused)
            continue;
        // `removed` and `paused` are tested before each timer, so one callback can hold back the
        // target's remaining timers.
        for (size_t t = 0; t < timerCounts[i] && !entry->removed && !entry->paused; ++t) {
            Timer* timer = entry->timers[t].get();
            if (!timer->removed)
                runTimer(*timer, entry->target, dt);
        }
    }

    m_updating = false;
    compact();
}

void Scheduler::compact()
{
    if (!m_needsCompaction)
        return;
    m_needsCompaction = false;

    // Runs before the updates are erased: `Target::empty` below reads through this pointer, which
    // would otherwise dangle.
    for (auto& entry : m_targets) {
        if (entry->update && entry->update->removed)
            entry->update = nullptr;
    }
    std::erase_if(m_updates, [](const auto& update) { return update->removed; });

    for (auto& entry : m_targets)
        std::erase_if(entry->timers, [](auto& timer) { return timer->removed; });
    std::erase_if(m_targets, [this](auto& entry) {
        if (!entry->removed && !entry->empty())
            return false;
        // A removed record has already left the map, and its target may since have a new record
        // under the same key, which erasing here would lose.
        if (!entry->removed)
            m_byTarget.erase(entry->target);
        return true;
    });
}

void Scheduler::runOnEngineThread(std::function<void()> task)
{
    // The `engine::` prefix picks the free function; the bare name would find this method and call
    // it again.
    engine::runOnEngineThread(std::move(task));
}

} // namespace engine

#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/View.h"
#include "engine/scene/events/EventDispatcher.h"
#include "engine/scene/events/KeyCode.h"
#include "engine/scene/events/Touch.h"

#include <cstdint>
#include <functional>

namespace engine {

class Canvas;
class Scene;

// Runs the game one frame at a time. The platform (window or headless runner)
// owns the clock and calls `mainLoop(dt)`; nothing here reads a clock.
//
// One frame, `mainLoop(dt)`, in this order:
//   1. the engine-thread queue (`engine::runOnEngineThread`): network replies,
//      socket events and platform callbacks that arrived since the last frame;
//   2. the scheduler: per-frame updates, then timers;
//   3. the actions;
//   4. a pending scene replacement: the old scene exits and is cleaned up, the
//      new one enters;
//   5. the frame observer (drawing), when something visible changed;
//   6. the autorelease pool is drained;
//   7. the texture cache lets go of the pictures nothing shows: all of them
//      after a scene replacement, else only when it holds more than its
//      memory budget.
// While the animation is stopped (the app is in the background) steps 2 and
// 3 are skipped: timers and actions are frozen; deliveries, a scene
// replacement and the drawing of what those changed still happen.
//
// Input is not part of a frame: the platform dispatches touches and keys as
// they arrive, between frames (`dispatchTouch...`, `dispatchKeyPress`).
class Director {
public:
    static Director& getInstance();

    // --- Scenes ---
    // The first scene enters at once; later calls behave like replaceScene.
    void runWithScene(Scene* scene);
    // Takes effect between frames, at step 4 of the next frame. The last
    // call before that frame wins.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return m_runningScene; }
    Scene* getPendingScene() const { return m_pendingScene; }

    // --- View and design resolution ---
    View* getView() const { return m_view; }
    void setView(View* view);
    // 720 x 1280 unless the view says otherwise.
    Size getWinSize() const;
    Size getVisibleSize() const { return getWinSize(); }
    Vec2 getVisibleOrigin() const { return Vec2(); }
    void setDisplayStats(bool shown) { m_displayStats = shown; }
    bool isDisplayStats() const { return m_displayStats; }

    // --- Frames ---
    void setAnimationInterval(float seconds) { m_animationInterval = seconds; }
    float getAnimationInterval() const { return m_animationInterval; }
    void stopAnimation() { m_animating = false; }
    void startAnimation() { m_animating = true; }
    bool isAnimating() const { return m_animating; }

    void mainLoop(float dt);
    // Time that passed while the platform slept because nothing was due (no
    // action ran, no timer fell due, the queue was empty): the clock and the
    // timers move on by it, so a timer fires when it would have. The queue,
    // the actions and the drawing wait for the next frame, so what woke the
    // platform starts from now instead of jumping by the whole sleep.
    void passIdleTime(float dt);
    // Frames run so far, and virtual seconds they covered.
    uint64_t getFrameCount() const { return m_frameCount; }
    double getTotalTime() const { return m_totalTime; }
    float getDeltaTime() const { return m_deltaTime; }

    // Asks the platform to leave its loop; it reads `isMainLoopEnded`.
    void end() { m_loopEnded = true; }
    bool isMainLoopEnded() const { return m_loopEnded; }

    // Called at step 5 with the running scene whenever the visual change
    // count moved since the last call (or a new observer is set).
    void setFrameObserver(std::function<void(Scene*)> observer);
    uint64_t getVisualChangeCount() const;
    // Draws the running scene into `canvas` (design space); the frame observer's usual work.
    void drawScene(Canvas& canvas) const;
    // The driver's idle test: no action is running on a shown node.
    bool hasRunningActionOnShownNode() const { return m_actionManager.hasRunningActionOnShownNode(); }

    // --- Services ---
    Scheduler& getScheduler() { return m_scheduler; }
    ActionManager& getActionManager() { return m_actionManager; }
    EventDispatcher& getEventDispatcher() { return m_eventDispatcher; }

    // --- Input, delivered at once ---
    bool dispatchTouchInDesign(TouchPhase phase, Vec2 designPoint, int touchId = 0);
    // Mapped through the view's show-all mapping first.
    bool dispatchTouchOnScreen(TouchPhase phase, Vec2 screenPoint, int touchId = 0);
    // One press and release of a key; returns whether a listener heard it.
    bool dispatchKeyPress(KeyCode code);

    // Back to the state at start-up: no scene, nothing scheduled, no
    // listeners, the default view, the queue and the pool emptied. Tests and
    // the platform's shutdown call it.
    void reset();

    // False once the director is being destroyed at exit; nodes freed after
    // that leave the scheduler and action manager alone.
    static bool isAlive() { return s_alive; }

private:
    Director();
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // True when a scene was replaced.
    bool applyPendingScene();
    void setRunningScene(Scene* scene);

    Scheduler m_scheduler;
    ActionManager m_actionManager;
    EventDispatcher m_eventDispatcher;

    Scene* m_runningScene = nullptr; // retained
    Scene* m_pendingScene = nullptr; // retained
    View* m_view = nullptr;          // retained

    float m_animationInterval = 1.0f / 60;
    bool m_animating = true;
    bool m_loopEnded = false;
    bool m_displayStats = false;

    uint64_t m_frameCount = 0;
    double m_totalTime = 0;
    float m_deltaTime = 0;

    std::function<void(Scene*)> m_frameObserver;
    uint64_t m_observedChangeCount = 0;
    bool m_observerNeedsFrame = false;

    static inline bool s_alive = false;
};

} // namespace engine

/*
 * Keeps the running scene, the pending scene and the view, and drives the scheduler, the actions,
 * the drawing and the clean-up from mainLoop. A scene asked for while another runs waits in
 * m_pendingScene until timers and actions have stepped, so the node that asked is not torn down
 * inside its own call-back. Drawing follows the visual change count that nodes raise. The
 * destructor relies on reset to take everything down in order.
 */
#include "engine/scene/Director.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/TaskQueue.h"
#include "engine/image/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ui/EditBox.h"

namespace engine {

namespace {
constexpr Size kDefaultDesignSize(720, 1280);
}

Director& Director::getInstance()
{
    static Director director;
    return director;
}

Director::Director()
{
    // The destructor (at exit) clears the queue and drains the pool: made
    // first, they are destroyed after the director.
    engineThreadQueue();
    AutoreleasePool::current();
    s_alive = true;
}

Director::~Director()
{
    // s_alive is still true here, so the nodes freed by the reset can still take themselves out of
    // the scheduler and the action manager.
    reset();
    s_alive = false;
}

void Director::runWithScene(Scene* scene)
{
    if (!scene)
        return;
    if (!m_runningScene) {
        setRunningScene(scene);
        return;
    }
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene)
{
    if (!scene)
        return;
    assignRetained(m_pendingScene, scene);
}

// The new scene is retained before the old one is released, so passing the scene that already runs
// restarts it instead of freeing it: it exits, is cleaned up and enters again. The old scene
// leaves before the new one enters, and m_runningScene already names the new one while that
// happens.
void Director::setRunningScene(Scene* scene)
{
    Scene* previous = m_runningScene;
    m_runningScene = scene;
    if (scene)
        scene->retain();
    if (previous) {
        if (previous->isRunning())
            previous->onExit();
        previous->cleanup();
        previous->release();
    }
    if (scene && !scene->isRunning())
        scene->onEnter();
    Node::noteVisualChange();
}

bool Director::applyPendingScene()
{
    if (!m_pendingScene)
        return false;
    Scene* next = m_pendingScene;
    // Cleared before the switch, so a replaceScene made from the new scene's onEnter is kept for
    // the next frame.
    m_pendingScene = nullptr; // the reference moves to `next`
    setRunningScene(next);
    next->release();
    return true;
}

void Director::setView(View* view)
{
    assignRetained(m_view, view);
}

Size Director::getWinSize() const
{
    return m_view ? m_view->getDesignResolutionSize() : kDefaultDesignSize;
}

void Director::mainLoop(float dt)
{
    m_deltaTime = dt;
    engineThreadQueue().runPending();
    if (m_animating) {
        m_totalTime += dt;
        m_scheduler.update(dt);
        m_actionManager.update(dt);
    }
    // Runs even while the animation is stopped, and after the actions, so a replacement asked for
    // by a timer or an action happens in the same frame.
    const bool sceneReplaced = applyPendingScene();
    if (m_frameObserver && (m_observerNeedsFrame || Node::visualChangeCount() != m_observedChangeCount)) {
        m_observerNeedsFrame = false;
        // Read before the observer runs: a change made while drawing counts as new and brings
        // another call in the next frame.
        m_observedChangeCount = Node::visualChangeCount();
        m_frameObserver(m_runningScene);
    }
    AutoreleasePool::current().drain();
    // Only now are the old scene's sprites and the frame's dropped nodes gone.
    if (sceneReplaced)
        TextureCache::getInstance().removeUnusedTextures();
    else
        TextureCache::getInstance().trimToBudget();
    ++m_frameCount;
}

void Director::passIdleTime(float dt)
{
    if (!m_animating)
        return;
    m_totalTime += dt;
    m_scheduler.update(dt);
}

void Director::setFrameObserver(std::function<void(Scene*)> observer)
{
    m_frameObserver = std::move(observer);
    m_observerNeedsFrame = true;
}

void Director::drawScene(Canvas& canvas) const
{
    if (m_runningScene)
        m_runningScene->visit(canvas, AffineTransform::identity());
}

uint64_t Director::getVisualChangeCount() const
{
    return Node::visualChangeCount();
}

bool Director::dispatchTouchInDesign(TouchPhase phase, Vec2 designPoint, int touchId)
{
    return m_eventDispatcher.dispatchTouch(phase, designPoint, touchId);
}

bool Director::dispatchTouchOnScreen(TouchPhase phase, Vec2 screenPoint, int touchId)
{
    // Without a view only the y axis is flipped: screen y 100 becomes design y 1280 - 100 = 1180.
    const Vec2 design =
        m_view ? m_view->screenToDesign(screenPoint) : Vec2(screenPoint.x, kDefaultDesignSize.height - screenPoint.y);
    return dispatchTouchInDesign(phase, design, touchId);
}

bool Director::dispatchKeyPress(KeyCode code)
{
    const bool pressed = m_eventDispatcher.dispatchKey(code, true);
    // Kept apart from the return so that the release is sent even when the press was already
    // heard.
    const bool released = m_eventDispatcher.dispatchKey(code, false);
    return pressed || released;
}

void Director::reset()
{
    if (m_pendingScene) {
        Scene* pending = m_pendingScene;
        m_pendingScene = nullptr;
        pending->release();
    }
    // The scene goes before the services are emptied, since its exit and cleanup still call into
    // them.
    setRunningScene(nullptr);
    EditBox::forgetEditingBox();
    m_eventDispatcher.removeAllListeners();
    m_actionManager.removeAllActions();
    m_scheduler.unscheduleAll();
    engineThreadQueue().clear();
    AutoreleasePool::current().drain();
    setView(nullptr);
    m_animationInterval = 1.0f / 60;
    m_animating = true;
    m_loopEnded = false;
    m_displayStats = false;
    m_frameCount = 0;
    m_totalTime = 0;
    m_deltaTime = 0;
    m_frameObserver = nullptr;
    m_observerNeedsFrame = false;
    // Takes what was autoreleased since the first drain, for example while the view or the
    // observer was let go.
    AutoreleasePool::current().drain();
}

} // namespace engine

/*
 * Turns the shell's calls into engine calls for one run of the game. Construction sets the network
 * addresses and the Java bridge, then launches the app. After that, frames and input go to the
 * Director, a singleton the methods fetch on each call, while pause and resume go to the app
 * delegate.
 */
#include "platform/android/AndroidGame.h"

#include "app/JavaBridge.h"
#include "app/NativeCallbacks.h"
#include "app/SceneTags.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "engine/scene/events/KeyCode.h"
#include "multi/KDSocketIO.h"
#include "net/NetManager.h"

AndroidGame::AndroidGame(JavaVM* vm, JNIEnv* env, jclass activityClass, const Settings& settings)
    : m_engine({settings.assetRoot, settings.writablePath, nullptr})
    , m_activity(vm, env, activityClass)
{
    // Addresses and bridge are set before the launch, so that whatever it starts finds them in
    // place.
    NetManager::setBaseUrl(settings.server);
    KDSocketIO::setServerAddresses(settings.realtimeA, settings.realtimeB);
    JavaBridge::setActivity(&m_activity);
    m_app.applicationDidFinishLaunching();
}

AndroidGame::~AndroidGame()
{
    // No reply may reach a scene once the scenes are gone, and nothing may
    // call into Java once the bridge is gone.
    m_engine.stop();
    AppDelegate::releaseGameState();
    // The bridge holds a plain pointer to m_activity, which is destroyed right after this body.
    JavaBridge::setActivity(nullptr);
}

bool AndroidGame::frame(float seconds)
{
    engine::Director& director = engine::Director::getInstance();
    if (director.isMainLoopEnded())
        return false;
    director.mainLoop(seconds);
    // Asked again because the frame itself may have ended the loop.
    return !director.isMainLoopEnded();
}

void AndroidGame::setSurfaceSize(int width, int height)
{
    if (engine::View* view = engine::Director::getInstance().getView())
        view->setFrameSize(engine::Size(static_cast<float>(width), static_cast<float>(height)));
}

void AndroidGame::touch(TouchPhase phase, int id, float x, float y)
{
    // Indexed by the shell's phase, so the order must match AndroidGame::TouchPhase: 2 gives
    // Ended. nativeTouch lets through only 0 to 3.
    static constexpr engine::TouchPhase kPhases[] = {engine::TouchPhase::Began, engine::TouchPhase::Moved,
                                                     engine::TouchPhase::Ended, engine::TouchPhase::Cancelled};
    engine::Director::getInstance().dispatchTouchOnScreen(kPhases[static_cast<int>(phase)], engine::Vec2(x, y), id);
}

void AndroidGame::pressBack()
{
    if (!engine::Director::getInstance().dispatchKeyPress(engine::KeyCode::Back))
        NativeJniOnBackPressed();
}

void AndroidGame::pause()
{
    m_app.applicationDidEnterBackground();
}

void AndroidGame::resume()
{
    m_app.applicationWillEnterForeground();
}

int AndroidGame::sceneTag() const
{
    const engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (!scene)
        return 0;
    // The first child whose tag reaches kTagIntroScene wins; lower tags are passed over.
    for (const engine::Node* child : scene->getChildren())
        if (child->getTag() >= kTagIntroScene)
            return child->getTag();
    return 0;
}

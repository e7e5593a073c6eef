/*
 * Wires the engine, network addresses, host and Java bridge together for one run, starts the first
 * scene and passes lifecycle events on. The engine context comes up first, and the bridge gets the
 * host only when that is fully set up. Teardown stops the engine before the game state is released
 * and the bridge cleared.
 */
#include "platform/GameLauncher.h"

#include "app/AppDelegate.h"
#include "app/JavaBridge.h"
#include "engine/base/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "multi/KDSocketIO.h"
#include "net/NetManager.h"
#include "platform/LaunchOptions.h"
#include "platform/fonts/SystemFonts.h"
#include "platform/headless/EngineControls.h"
#include "platform/headless/WidgetGallery.h"

GameLauncher::GameLauncher(const LaunchOptions& options)
    : m_engine({options.assetRoot, options.dataDir, nullptr})
{
    installSystemFonts();
    const engine::FileUtils& files = engine::FileUtils::getInstance();
    NetManager::setBaseUrl(options.server);
    KDSocketIO::setServerAddresses(options.realtimeA, options.realtimeB);

    HostOptions hostOptions;
    hostOptions.memberId = options.memberId;
    hostOptions.versionCode = options.versionCode;
    hostOptions.packageName = options.packageName;
    // Taken from the engine, not from the options, so the host writes where FileUtils does.
    hostOptions.dataDir = files.getWritablePath();
    hostOptions.autoStart = options.autoStart;
    hostOptions.androidInit = options.androidInit;
    // Reads back the address set above, so setBaseUrl has to come first.
    hostOptions.storeUrl = NetManager::getBaseUrl();
    m_host = std::make_unique<Host>(hostOptions, [] { return engine::Director::getInstance().getTotalTime(); });
    m_host->setBackKeyDispatch([] { return EngineControls::dispatchBackKey(); });
    // The bridge gets a plain pointer while m_host keeps ownership, so the destructor has to clear
    // it.
    JavaBridge::setActivity(m_host.get());
}

GameLauncher::~GameLauncher()
{
    // No reply may reach a scene once the scenes are gone, and nothing may
    // call into the host once it is gone.
    m_engine.stop();
    AppDelegate::releaseGameState();
    // Members go after this body in reverse order: m_app, m_host, then m_engine. The bridge is
    // therefore cleared while the host still exists.
    JavaBridge::setActivity(nullptr);
}

void GameLauncher::launch(FirstScene first)
{
    // The gallery bypasses the application delegate, so the frame interval has to be set here.
    if (first == FirstScene::WidgetGallery) {
        engine::Director& director = engine::Director::getInstance();
        director.setAnimationInterval(AppDelegate::kFrameInterval);
        director.runWithScene(WidgetGallery::createScene());
        return;
    }
    m_app.applicationDidFinishLaunching();
}

void GameLauncher::lifecycle(Driver::Lifecycle event)
{
    // What the Java activity's onPause and onResume lead to on the engine thread.
    if (event == Driver::Lifecycle::Background)
        m_app.applicationDidEnterBackground();
    else
        m_app.applicationWillEnterForeground();
}

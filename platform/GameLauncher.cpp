#include "platform/GameLauncher.h"

#include "app/AppDelegate.h"
#include "app/JavaBridge.h"
#include "app/KDEnvironment.h"
#include "engine/base/FileUtils.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/UserDefault.h"
#include "multi/KDSocketIO.h"
#include "net/NetManager.h"
#include "platform/LaunchOptions.h"
#include "platform/headless/EngineControls.h"
#include "platform/headless/WidgetGallery.h"

GameLauncher::GameLauncher(const LaunchOptions& options)
{
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setAssetRoot(options.assetRoot);
    files.setWritablePath(options.dataDir);
    engine::UserDefault::getInstance().setFilePath(files.getWritablePath() + engine::UserDefault::fileName());
    NetManager::setBaseUrl(options.server);
    KDSocketIO::setServerAddresses(options.realtimeA, options.realtimeB);

    HostOptions hostOptions;
    hostOptions.memberId = options.memberId;
    hostOptions.versionCode = options.versionCode;
    hostOptions.packageName = options.packageName;
    hostOptions.dataDir = files.getWritablePath();
    hostOptions.autoStart = options.autoStart;
    hostOptions.androidInit = options.androidInit;
    hostOptions.storeUrl = NetManager::getBaseUrl();
    m_host = std::make_unique<Host>(hostOptions, [] { return engine::Director::getInstance().getTotalTime(); });
    m_host->setBackKeyDispatch([] { return EngineControls::dispatchBackKey(); });
    JavaBridge::setActivity(m_host.get());
}

GameLauncher::~GameLauncher()
{
    // Nothing may call into the host once it is gone, and no reply may reach
    // a scene once the scenes are gone.
    engine::Director::getInstance().reset();
    engine::HttpClient::destroyInstance();
    KDEnvironment::releaseInstance();
    engine::UserDefault::getInstance().flush();
    JavaBridge::setActivity(nullptr);
}

void GameLauncher::launch(FirstScene first)
{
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

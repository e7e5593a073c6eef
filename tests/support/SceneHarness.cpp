#include "support/SceneHarness.h"

#include "support/GameStores.h"

#include "app/KDEnvironment.h"
#include "app/NativeCallbacks.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/TaskQueue.h"
#include "engine/image/PictureWorker.h"
#include "engine/image/TextureCache.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/UserDefault.h"

#include <filesystem>
#include <unistd.h>

#include <atomic>

namespace {

std::string makeScratchDirectory()
{
    static std::atomic<int> counter{0};
    const auto path = std::filesystem::temp_directory_path() /
                      ("bl-scene-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path.string() + "/";
}

} // namespace

SceneHarness::SceneHarness()
    : m_http(std::make_shared<engine::ScriptedHttpTransport>())
    , m_writablePath(makeScratchDirectory())
{
    resetProcessState();
    engine::FileUtils::getInstance().setAssetRoot(BRIGHTLEAF_TEST_ASSET_DIR);
    engine::FileUtils::getInstance().setWritablePath(m_writablePath);
    engine::UserDefault::getInstance().setFilePath(m_writablePath + engine::UserDefault::fileName());
    engine::HttpClient::getInstance()->setTransport(m_http);
    engine::AudioEngine::getInstance().setBackend(nullptr);
}

SceneHarness::~SceneHarness()
{
    resetProcessState();
    engine::HttpClient::getInstance()->setTransport(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(m_writablePath, ignored);
}

void SceneHarness::resetProcessState()
{
    engine::Director::getInstance().reset();
    engine::engineThreadQueue().runPending();
    engine::engineThreadQueue().clear();
    engine::AutoreleasePool::current().drain();
    engine::TextureCache::getInstance().removeUnusedTextures();
    KDEnvironment::releaseInstance();
    resetGameStores();
}

void SceneHarness::advance(float seconds)
{
    engine::Director& director = engine::Director::getInstance();
    int frames = static_cast<int>(seconds / kFrame + 0.5f);
    if (frames < 1)
        frames = 1;
    for (int i = 0; i < frames; ++i)
        director.mainLoop(kFrame);
}

engine::Scene* SceneHarness::runningScene() const
{
    return engine::Director::getInstance().getRunningScene();
}

engine::Node* SceneHarness::childOfRunningScene(int tag) const
{
    engine::Scene* scene = runningScene();
    return scene ? scene->getChildByTag(tag) : nullptr;
}

bool SceneHarness::tap(engine::Vec2 designPoint)
{
    engine::Director& director = engine::Director::getInstance();
    const bool claimed = director.dispatchTouchInDesign(engine::TouchPhase::Began, designPoint);
    director.dispatchTouchInDesign(engine::TouchPhase::Ended, designPoint);
    return claimed;
}

bool SceneHarness::tap(const engine::Node* node)
{
    const engine::Rect box = node->getWorldBoundingBox();
    return tap(engine::Vec2(box.midX(), box.midY()));
}

void SceneHarness::back()
{
    if (!engine::Director::getInstance().dispatchKeyPress(engine::KeyCode::Back))
        NativeJniOnBackPressed();
}

bool SceneHarness::reply(const std::string& pathSuffix, const std::string& body, long status)
{
    const auto index = m_http->findPending(pathSuffix);
    if (!index || !m_http->answer(*index, status, body))
        return false;
    frame();
    // A picture is decoded and saved off the engine thread; its result is
    // handed over without a further frame, so the clock is not moved.
    engine::PictureWorker::getInstance().waitUntilIdle();
    engine::engineThreadQueue().runPending();
    return true;
}

bool SceneHarness::failRequest(const std::string& pathSuffix)
{
    const auto index = m_http->findPending(pathSuffix);
    if (!index || !m_http->fail(*index))
        return false;
    frame();
    return true;
}

engine::AudioRecord SceneHarness::sounds() const
{
    engine::RecordingAudioBackend* recording = engine::AudioEngine::getInstance().recording();
    return recording ? recording->record() : engine::AudioRecord{};
}

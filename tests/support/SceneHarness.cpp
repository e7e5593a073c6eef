/*
 * Plays the player, the network and the clock for a scene test. Touches and key presses go
 * straight to the Director, while replies go into the scripted transport and reach the game when a
 * frame runs, so the reply helpers run one themselves. The read-back methods store nothing: they
 * look at the running scene, the audio backend or the recorded activity calls at the moment they
 * are asked.
 */
#include "support/SceneHarness.h"

#include "app/AppDelegate.h"
#include "app/NativeCallbacks.h"

#include "engine/base/TaskQueue.h"
#include "engine/image/PictureWorker.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/UserDefault.h"

#include <filesystem>
#include <unistd.h>

#include <atomic>

SceneHarness::ScratchDirectory::ScratchDirectory()
{
    // The process id keeps test processes running side by side apart, and the counter keeps
    // harnesses within one process apart: process 4711 gets bl-scene-4711-0, then bl-scene-4711-1.
    static std::atomic<int> counter{0};
    const auto folder = std::filesystem::temp_directory_path()
        / ("bl-scene-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Process ids come round again, so a folder left by an earlier run could carry this name and
    // show its files to the test.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    path = folder.string() + "/";
}

SceneHarness::ScratchDirectory::~ScratchDirectory()
{
    // The overload taking an error code does not throw on a file system error; an exception
    // leaving a destructor would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// Members are built in the order the class declares them, so the transport and the scratch folder
// exist before the engine is given them, and the folder is removed after the engine is gone.
SceneHarness::SceneHarness()
    : m_http(std::make_shared<engine::ScriptedHttpTransport>())
    , m_engine({BRIGHTLEAF_TEST_ASSET_DIR, m_scratch.path, m_http})
{
    AppDelegate::releaseGameState();
    engine::AudioEngine::getInstance().setBackend(nullptr);
}

SceneHarness::~SceneHarness()
{
    m_engine.stop();
    AppDelegate::releaseGameState();
}

void SceneHarness::advance(float seconds)
{
    engine::Director& director = engine::Director::getInstance();
    // Rounds to the nearest frame, since a quotient just under a whole number would lose one if
    // cut: 0.5 s gives 30 frames.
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
    // Sent even when nobody claimed the start of the touch; the result speaks only for the start.
    director.dispatchTouchInDesign(engine::TouchPhase::Ended, designPoint);
    return claimed;
}

bool SceneHarness::tap(const engine::Node* node)
{
    const engine::Rect box = node->getWorldBoundingBox();
    // The touch goes to a point, so true means that something there claimed it, not necessarily
    // this node.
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
    engine::pictureWorker().waitUntilIdle();
    // Run after the wait, when the worker has finished and its results are queued.
    engine::engineThreadQueue().runPending();
    return true;
}

bool SceneHarness::failRequest(const std::string& pathSuffix)
{
    const auto index = m_http->findPending(pathSuffix);
    if (!index || !m_http->fail(*index))
        return false;
    // A failure brings no body to decode, so there is no wait for the picture worker here.
    frame();
    return true;
}

engine::AudioRecord SceneHarness::sounds() const
{
    engine::RecordingAudioBackend* recording = engine::AudioEngine::getInstance().recording();
    return recording ? recording->record() : engine::AudioRecord{};
}

std::vector<std::string> SceneHarness::toasts() const
{
    std::vector<std::string> messages;
    engine::Scene* scene = runningScene();
    if (!scene)
        return messages;
    for (engine::Node* child : scene->getChildren()) {
        // Only direct children of the scene, and labels directly inside a toast, are looked at.
        if (child->getClassName() != "KDToast")
            continue;
        for (engine::Node* part : child->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(part))
                messages.push_back(label->getString());
    }
    return messages;
}

std::vector<std::string> SceneHarness::effectPaths() const
{
    std::vector<std::string> paths;
    for (const auto& sound : sounds().effects)
        paths.push_back(sound.path);
    return paths;
}

std::vector<SceneHarness::Alert> SceneHarness::alerts() const
{
    std::vector<Alert> shown;
    for (const auto& call : m_activity.calls) {
        // The count is checked before the arguments are read by index; an argument of another type
        // would still throw from std::get.
        if (call.method != "JniShowAlertDialog" || call.args.size() != 5)
            continue;
        shown.push_back({std::get<std::string>(call.args[0]), std::get<std::string>(call.args[1]),
                         std::get<std::string>(call.args[2]), std::get<std::string>(call.args[3]),
                         std::get<int>(call.args[4])});
    }
    return shown;
}

#pragma once

#include "support/RecordingActivity.h"

#include "engine/base/Geometry.h"
#include "engine/context/EngineContext.h"
#include "engine/network/ScriptedHttpTransport.h"
#include "engine/services/RecordingAudioBackend.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Node;
class Scene;
} // namespace engine

// Runs the real scenes on the headless engine for a scene test: the
// generated assets, a scratch writable path, a scripted HTTP transport, a
// recording Java activity and recording audio, and a virtual clock stepped
// 1/60 s per frame. The engine's context is made and taken down with the
// harness, as the launcher does for a run, and the game's state is released
// on both ends, so each test starts from launch.
class SceneHarness {
public:
    SceneHarness();
    ~SceneHarness();
    SceneHarness(const SceneHarness&) = delete;
    SceneHarness& operator=(const SceneHarness&) = delete;

    static constexpr float kFrame = 1.0f / 60;

    // Runs frames covering `seconds` of virtual time (at least one frame).
    void advance(float seconds);
    void frame() { advance(kFrame); }

    engine::Scene* runningScene() const;
    // The running scene's child with that tag as T, or null.
    template <typename T>
    T* layer(int tag) const
    {
        return dynamic_cast<T*>(childOfRunningScene(tag));
    }

    // A touch that begins and ends at one design point, between frames.
    bool tap(engine::Vec2 designPoint);
    // At the centre of the node's world box.
    bool tap(const engine::Node* node);
    // One press of the back key by the route a real press takes: a scene
    // listener first, else the Java activity's NativeJniOnBackPressed.
    void back();

    engine::ScriptedHttpTransport& http() { return *m_http; }
    // Answers the oldest pending request whose URL ends with `pathSuffix` and
    // runs a frame to deliver it. False when there is none.
    bool reply(const std::string& pathSuffix, const std::string& body, long status = 200);
    bool failRequest(const std::string& pathSuffix);

    RecordingActivity& activity() { return m_activity; }
    engine::AudioRecord sounds() const;

    // What the player was told: the messages of the toasts over the running
    // scene, the paths of the effects played, and the native alerts raised
    // (title, message, confirm, cancel, tag), each oldest first.
    std::vector<std::string> toasts() const;
    std::vector<std::string> effectPaths() const;
    struct Alert {
        std::string title, message, confirm, cancel;
        int tag = -1;
    };
    std::vector<Alert> alerts() const;

    const std::string& writablePath() const { return m_scratch.path; }

private:
    engine::Node* childOfRunningScene(int tag) const;

    // Made for the harness and removed with it, after the engine's last write.
    struct ScratchDirectory {
        ScratchDirectory();
        ~ScratchDirectory();
        ScratchDirectory(const ScratchDirectory&) = delete;
        ScratchDirectory& operator=(const ScratchDirectory&) = delete;
        std::string path;
    };

    RecordingActivity m_activity;
    std::shared_ptr<engine::ScriptedHttpTransport> m_http;
    ScratchDirectory m_scratch;
    engine::EngineContext m_engine;
};

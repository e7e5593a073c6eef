#pragma once

#include "app/AppDelegate.h"
#include "engine/context/EngineContext.h"
#include "platform/android/JniActivity.h"

#include <jni.h>

#include <string>

// The game as the Android shell runs it: the engine set up for one run, the
// bridge pointed at the Java activity, and the frames, touches and keys the
// shell hands over. Everything here runs on the engine thread, the thread
// that made it (on a phone, the surface's render thread).
class AndroidGame {
public:
    struct Settings {
        std::string assetRoot;
        std::string writablePath;
        std::string server;
        std::string realtimeA;
        std::string realtimeB;
    };

    AndroidGame(JavaVM* vm, JNIEnv* env, jclass activityClass, const Settings& settings);
    ~AndroidGame();
    AndroidGame(const AndroidGame&) = delete;
    AndroidGame& operator=(const AndroidGame&) = delete;

    // One frame; false once the game has ended its main loop.
    bool frame(float seconds);
    // The surface in pixels; touches arrive in the same pixels.
    void setSurfaceSize(int width, int height);
    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    void touch(TouchPhase phase, int id, float x, float y);
    // A physical press of the back key: the scene's key listener first; one
    // that no listener takes reaches the bridge, so each press counts once.
    void pressBack();
    void pause();
    void resume();
    // The tag of the running scene's main layer (1000 loading, 1001 main
    // menu, ...), or 0 before the first scene runs.
    int sceneTag() const;

private:
    engine::EngineContext m_engine;
    JniActivity m_activity;
    AppDelegate m_app;
};

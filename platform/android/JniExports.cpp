// The native methods of the activity's class, as JNI finds them by name.
//
// Threads: the shell's render thread is the engine thread. It calls
// nativeStart, nativeFrame and nativeStop; everything else may come from any
// Java thread (the UI thread above all) and is posted to the engine thread,
// with its Java strings turned into UTF-8 first, on the caller's thread,
// while its JNIEnv is valid. Nothing here touches the scene graph off the
// engine thread.

#include "app/NativeCallbacks.h"
#include "engine/base/TaskQueue.h"
#include "platform/android/AndroidGame.h"
#include "platform/android/JniStrings.h"

#include <jni.h>

#include <memory>
#include <string>
#include <utility>

namespace {

// Made by nativeStart and reset by nativeStop, both on the engine thread; a
// task posted to the engine thread finds it there or finds nothing.
std::unique_ptr<AndroidGame>& game()
{
    static std::unique_ptr<AndroidGame> instance;
    return instance;
}

JavaVM* g_vm = nullptr;

void onEngineThread(std::function<void(AndroidGame&)> task)
{
    engine::runOnEngineThread([task = std::move(task)] {
        if (AndroidGame* running = game().get())
            task(*running);
    });
}

} // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*)
{
    g_vm = vm;
    return JNI_VERSION_1_6;
}

// --- The shell ---

JNIEXPORT void JNICALL Java_org_brightleaf_quiz_BrightleafActivity_nativeStart(JNIEnv* env, jclass activityClass,
                                                                               jstring assetRoot, jstring writablePath,
                                                                               jstring server, jstring realtimeA,
                                                                               jstring realtimeB)
{
    AndroidGame::Settings settings;
    settings.assetRoot = JniStrings::toUtf8(env, assetRoot);
    settings.writablePath = JniStrings::toUtf8(env, writablePath);
    settings.server = JniStrings::toUtf8(env, server);
    settings.realtimeA = JniStrings::toUtf8(env, realtimeA);
    settings.realtimeB = JniStrings::toUtf8(env, realtimeB);
    game().reset();
    game() = std::make_unique<AndroidGame>(g_vm, env, activityClass, settings);
}

JNIEXPORT jboolean JNICALL Java_org_brightleaf_quiz_BrightleafActivity_nativeFrame(JNIEnv*, jclass, jfloat seconds)
{
    return game() && game()->frame(seconds) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_org_brightleaf_quiz_BrightleafActivity_nativeStop(JNIEnv*, jclass)
{
    game().reset();
}

JNIEXPORT void JNICALL Java_org_brightleaf_quiz_BrightleafActivity_nativeSurfaceSize(JNIEnv*, jclass, jint width,
                                                                                     jint height)
{
    onEngineThread([=](AndroidGame& g) { g.setSurfaceSize(width, height); });
}

JNIEXPORT void JNICALL Java_org_brightleaf_quiz_BrightleafActivity_nativeTouch(JNIEnv*, jclass, jint phase, jint id,
                                                                               jfloat x, jfloat y)
{
    if (phase < 0 || phase > 3)
        return;
    onEngineThread([=](AndroidGame& g) { g.touch(static_cast<AndroidGame::TouchPhase>(phase), id, x, y); });
}

JNIEXPORT void JNICALL Java_org_brightleaf_quiz_BrightleafActivity_nativeBackKey(JNIEnv*, jclass)
{
    onEngineThread([](AndroidGame& g) { g.pressBack(); });
}

JNIEXPORT void JNICALL Java_org_brightleaf_quiz_BrightleafActivity_nativePause(JNIEnv*, jclass)
{
    onEngineThread([](AndroidGame& g) { g.pause(); });
}

JNIEXPORT void JNICALL Java_org_brightleaf_quiz_BrightleafActivity_nativeResume(JNIEnv*, jclass)
{
    onEngineThread([](AndroidGame& g) { g.resume(); });
}

// The scene showing, for the shell (and its tests); call it on the engine thread.
JNIEXPORT jint JNICALL Java_org_brightleaf_quiz_BrightleafActivity_nativeSceneTag(JNIEnv*, jclass)
{
    return game() ? game()->sceneTag() : 0;
}

// --- The activity's callbacks ---

JNIEXPORT void JNICALL Java_org_brightleaf_quiz_BrightleafActivity_NativeJniGameStart(JNIEnv*, jclass)
{
    onEngineThread([](AndroidGame&) { NativeJniGameStart(); });
}

JNIEXPORT void JNICALL Java_org_brightleaf_quiz_BrightleafActivity_NativeJniAlertDialogDone(JNIEnv*, jclass, jint tag)
{
    onEngineThread([=](AndroidGame&) { NativeJniAlertDialogDone(tag); });
}

JNIEXPORT void JNICALL Java_org_brightleaf_quiz_BrightleafActivity_NativeJniAlertDialogCancel(JNIEnv*, jclass, jint tag)
{
    onEngineThread([=](AndroidGame&) { NativeJniAlertDialogCancel(tag); });
}

JNIEXPORT void JNICALL Java_org_brightleaf_quiz_BrightleafActivity_NativeJniOfferCoinUpdate(JNIEnv* env, jclass,
                                                                                            jint coins, jstring message)
{
    onEngineThread(
        [coins, text = JniStrings::toUtf8(env, message)](AndroidGame&) { NativeJniOfferCoinUpdate(coins, text); });
}

JNIEXPORT void JNICALL Java_org_brightleaf_quiz_BrightleafActivity_NativeJniInAppCoinUpdate(JNIEnv* env, jclass,
                                                                                            jstring productId)
{
    onEngineThread([id = JniStrings::toUtf8(env, productId)](AndroidGame&) { NativeJniInAppCoinUpdate(id); });
}

JNIEXPORT void JNICALL Java_org_brightleaf_quiz_BrightleafActivity_NativeJniInAppShowProgress(JNIEnv*, jclass)
{
    onEngineThread([](AndroidGame&) { NativeJniInAppShowProgress(); });
}

JNIEXPORT void JNICALL Java_org_brightleaf_quiz_BrightleafActivity_NativeJniInAppHideProgress(JNIEnv*, jclass)
{
    onEngineThread([](AndroidGame&) { NativeJniInAppHideProgress(); });
}

JNIEXPORT void JNICALL Java_org_brightleaf_quiz_BrightleafActivity_NativeJniOnBackPressed(JNIEnv*, jclass)
{
    onEngineThread([](AndroidGame&) { NativeJniOnBackPressed(); });
}

JNIEXPORT void JNICALL Java_org_brightleaf_quiz_BrightleafActivity_NativeJniInstallCheckCoinUpdate(JNIEnv*, jclass)
{
    onEngineThread([](AndroidGame&) { NativeJniInstallCheckCoinUpdate(); });
}

} // extern "C"

#pragma once

#include "app/JavaBridge.h"

#include <jni.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>

// The bridge's Java activity over JNI: the static methods of the activity's
// class, looked up once each and kept. A method the class does not have is
// "not found" (its NoSuchMethodError cleared) and stays so. A Java exception
// thrown by a method is cleared after the call, which then counts as done.
class JniActivity : public JavaActivity {
public:
    // `activityClass` is any reference to the activity's class, resolved by a
    // Java thread (a thread attached from native code sees only the system
    // class loader, which on a phone does not know the app's classes).
    JniActivity(JavaVM* vm, JNIEnv* env, jclass activityClass);
    ~JniActivity() override;
    JniActivity(const JniActivity&) = delete;
    JniActivity& operator=(const JniActivity&) = delete;

    bool callStaticVoidMethod(const char* className, const JniMethod& method,
                              const std::vector<JniArgument>& args) override;
    std::optional<bool> callStaticBooleanMethod(const char* className, const JniMethod& method,
                                                const std::vector<JniArgument>& args) override;
    std::optional<std::string> callStaticStringMethod(const char* className, const JniMethod& method,
                                                      const std::vector<JniArgument>& args) override;

    // The calling thread's JNIEnv; a native thread is attached once, and
    // detached when it ends.
    JNIEnv* env();

private:
    // Null when the class has no such method.
    jmethodID methodId(JNIEnv* env, const JniMethod& method);
    // The arguments as JNI values; strings become local references that
    // `releaseArguments` deletes.
    static std::vector<jvalue> toValues(JNIEnv* env, const std::vector<JniArgument>& args);
    static void releaseArguments(JNIEnv* env, const std::vector<JniArgument>& args, std::vector<jvalue>& values);
    // Clears an exception the call left; true when there was one.
    static bool clearException(JNIEnv* env);

    JavaVM* m_vm;
    jclass m_class; // a global reference
    std::mutex m_mutex;
    std::map<std::pair<std::string, std::string>, jmethodID> m_methods; // null: not found
};

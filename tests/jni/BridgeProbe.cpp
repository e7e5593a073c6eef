// The test's own native method: every method of the bridge's table, called
// once through the JNI activity with a value of each argument's type, so that
// a name or a signature the Java class does not declare shows as not found.

#include "app/JavaBridge.h"

#include <jni.h>

#include <string>
#include <vector>

namespace {

// One value per parameter of a JNI method signature: Z, I or a Java string.
std::vector<JniArgument> probeArguments(const std::string& signature)
{
    std::vector<JniArgument> args;
    for (size_t i = 1; i < signature.size() && signature[i] != ')'; ++i) {
        if (signature[i] == 'Z') {
            args.emplace_back(true);
        } else if (signature[i] == 'I') {
            args.emplace_back(7);
        } else if (signature[i] == 'L') {
            args.emplace_back(std::string("값 \xF0\x9F\x8E\x89"));
            i = signature.find(';', i);
        }
    }
    return args;
}

} // namespace

extern "C" JNIEXPORT jint JNICALL Java_org_brightleaf_quiz_test_JniGameTest_probeBridge(JNIEnv*, jclass)
{
    JavaActivity* activity = JavaBridge::activity();
    if (!activity)
        return -1;
    jint found = 0;
    for (const JniMethod& method : JavaBridge::allMethods()) {
        const std::string signature = method.signature;
        const std::vector<JniArgument> args = probeArguments(signature);
        const char returns = signature.back();
        bool ok = false;
        if (returns == 'V')
            ok = activity->callStaticVoidMethod(JavaBridge::kActivityClass, method, args);
        else if (returns == 'Z')
            ok = activity->callStaticBooleanMethod(JavaBridge::kActivityClass, method, args).has_value();
        else
            ok = activity->callStaticStringMethod(JavaBridge::kActivityClass, method, args).has_value();
        found += ok ? 1 : 0;
    }
    return found;
}

/*
 * Calls static Java methods from whichever native thread asks. Each call gets the thread's JNIEnv,
 * finds the method's ID in a cache shared under a mutex, converts the arguments, makes the call,
 * clears what it threw and frees its local references. A missing environment or method ends the
 * call before any argument is converted.
 */
#include "platform/android/JniActivity.h"

#include "platform/android/JniStrings.h"

namespace {

// Detaches a thread that native code attached, when that thread ends.
struct AttachedThread {
    // Stays null on a thread that was attached elsewhere, so that thread is left attached.
    JavaVM* vm = nullptr;
    ~AttachedThread()
    {
        if (vm)
            vm->DetachCurrentThread();
    }
};

thread_local AttachedThread t_attached;

} // namespace

// The class is kept as a global reference because a local one dies when the native call that
// received it returns.
JniActivity::JniActivity(JavaVM* vm, JNIEnv* env, jclass activityClass)
    : m_vm(vm)
    , m_class(static_cast<jclass>(env->NewGlobalRef(activityClass)))
{
}

JniActivity::~JniActivity()
{
    if (JNIEnv* e = env())
        e->DeleteGlobalRef(m_class);
}

JNIEnv* JniActivity::env()
{
    JNIEnv* env = nullptr;
    // Java threads and threads attached earlier get their environment here; only a detached thread
    // goes on to attach, and any other status gives null.
    const jint state = m_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (state == JNI_OK)
        return env;
    if (state != JNI_EDETACHED || m_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK)
        return nullptr;
    t_attached.vm = m_vm;
    return env;
}

bool JniActivity::clearException(JNIEnv* env)
{
    if (!env->ExceptionCheck())
        return false;
    // Most JNI functions must not be called while an exception is pending, so it goes before
    // further work.
    env->ExceptionClear();
    return true;
}

jmethodID JniActivity::methodId(JNIEnv* env, const JniMethod& method)
{
    // Held through the lookup as well, so two threads asking for the same method look it up once.
    std::lock_guard lock(m_mutex);
    // The signature is part of the key because Java overloads share a name.
    const auto key = std::make_pair(std::string(method.name), std::string(method.signature));
    const auto found = m_methods.find(key);
    if (found != m_methods.end())
        return found->second;
    jmethodID id = env->GetStaticMethodID(m_class, method.name, method.signature);
    if (clearException(env))
        id = nullptr; // NoSuchMethodError: the method is not there
    // A null ID is stored too, which keeps a missing method from being looked up again.
    m_methods.emplace(key, id);
    return id;
}

std::vector<jvalue> JniActivity::toValues(JNIEnv* env, const std::vector<JniArgument>& args)
{
    std::vector<jvalue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        if (const bool* flag = std::get_if<bool>(&args[i]))
            values[i].z = *flag ? JNI_TRUE : JNI_FALSE;
        else if (const int* number = std::get_if<int>(&args[i]))
            values[i].i = *number;
        else
            values[i].l = JniStrings::toJava(env, std::get<std::string>(args[i]));
    }
    return values;
}

void JniActivity::releaseArguments(JNIEnv* env, const std::vector<JniArgument>& args, std::vector<jvalue>& values)
{
    // A native thread has no return to Java that would free its local references, so they would
    // pile up until it detaches.
    for (size_t i = 0; i < args.size(); ++i)
        if (std::holds_alternative<std::string>(args[i]) && values[i].l)
            env->DeleteLocalRef(values[i].l);
}

// The class name is ignored: the method is sought in the class given at construction.
bool JniActivity::callStaticVoidMethod(const char*, const JniMethod& method, const std::vector<JniArgument>& args)
{
    JNIEnv* e = env();
    jmethodID id = e ? methodId(e, method) : nullptr;
    if (!id)
        return false;
    std::vector<jvalue> values = toValues(e, args);
    e->CallStaticVoidMethodA(m_class, id, values.data());
    clearException(e);
    releaseArguments(e, args, values);
    return true;
}

std::optional<bool> JniActivity::callStaticBooleanMethod(const char*, const JniMethod& method,
                                                         const std::vector<JniArgument>& args)
{
    JNIEnv* e = env();
    jmethodID id = e ? methodId(e, method) : nullptr;
    if (!id)
        return std::nullopt;
    std::vector<jvalue> values = toValues(e, args);
    const jboolean result = e->CallStaticBooleanMethodA(m_class, id, values.data());
    const bool threw = clearException(e);
    releaseArguments(e, args, values);
    // A method that threw reports false, while nullopt is kept for one that could not be called.
    return !threw && result == JNI_TRUE;
}

std::optional<std::string> JniActivity::callStaticStringMethod(const char*, const JniMethod& method,
                                                               const std::vector<JniArgument>& args)
{
    JNIEnv* e = env();
    jmethodID id = e ? methodId(e, method) : nullptr;
    if (!id)
        return std::nullopt;
    std::vector<jvalue> values = toValues(e, args);
    auto result = static_cast<jstring>(e->CallStaticObjectMethodA(m_class, id, values.data()));
    std::string text;
    // After an exception the text stays empty; a null result from Java gives the same.
    if (!clearException(e))
        text = JniStrings::toUtf8(e, result);
    if (result)
        e->DeleteLocalRef(result);
    releaseArguments(e, args, values);
    return text;
}

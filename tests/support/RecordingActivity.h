#pragma once

#include "app/JavaBridge.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// The Java activity for tests: records every static method the bridge calls
// on the activity's class, answers the boolean and text methods from tables,
// and reports the methods it was told to lack (or of another class) as "not
// found", as the JNI lookup would.
class RecordingActivity : public JavaActivity {
public:
    struct Call {
        std::string method;
        std::string signature;
        std::vector<JniArgument> args;
    };

    RecordingActivity() { JavaBridge::setActivity(this); }
    ~RecordingActivity() override { JavaBridge::setActivity(nullptr); }

    bool callStaticVoidMethod(const char* className, const JniMethod& method,
                              const std::vector<JniArgument>& args) override
    {
        return record(className, method, args);
    }

    std::optional<bool> callStaticBooleanMethod(const char* className, const JniMethod& method,
                                                const std::vector<JniArgument>& args) override
    {
        if (!record(className, method, args))
            return std::nullopt;
        auto answer = booleans.find(method.name);
        return answer == booleans.end() ? true : answer->second;
    }

    std::optional<std::string> callStaticStringMethod(const char* className, const JniMethod& method,
                                                      const std::vector<JniArgument>& args) override
    {
        if (!record(className, method, args))
            return std::nullopt;
        auto answer = strings.find(method.name);
        return answer == strings.end() ? std::string() : answer->second;
    }

    int count(const std::string& method) const
    {
        int n = 0;
        for (const Call& call : calls)
            n += call.method == method;
        return n;
    }

    std::vector<Call> calls;
    std::map<std::string, bool> booleans;       // default answer: true (permission granted, init done)
    std::map<std::string, std::string> strings; // default answer: empty
    std::set<std::string> missing;              // methods this activity lacks

private:
    bool record(const char* className, const JniMethod& method, const std::vector<JniArgument>& args)
    {
        if (std::string(className) != JavaBridge::kActivityClass || missing.count(method.name))
            return false;
        calls.push_back({method.name, method.signature, args});
        return true;
    }
};

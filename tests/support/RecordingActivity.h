#pragma once

#include "app/JavaBridge.h"

#include <map>
#include <string>
#include <vector>

// A Java activity for scene tests: records every call, answers the boolean
// and text methods from tables, and reports methods it was told to lack as
// "not found".
class RecordingActivity : public JavaActivity {
public:
    struct Call {
        std::string method;
        std::vector<JniArgument> args;
    };

    RecordingActivity() { JavaBridge::setActivity(this); }
    ~RecordingActivity() override { JavaBridge::setActivity(nullptr); }

    bool callStaticVoidMethod(const char*, const JniMethod& method, const std::vector<JniArgument>& args) override
    {
        return record(method, args);
    }

    std::optional<bool> callStaticBooleanMethod(const char*, const JniMethod& method,
                                                const std::vector<JniArgument>& args) override
    {
        if (!record(method, args))
            return std::nullopt;
        auto answer = booleans.find(method.name);
        return answer == booleans.end() ? true : answer->second;
    }

    std::optional<std::string> callStaticStringMethod(const char*, const JniMethod& method,
                                                      const std::vector<JniArgument>& args) override
    {
        if (!record(method, args))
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
    std::map<std::string, bool> booleans;       // default answer: true
    std::map<std::string, std::string> strings; // default answer: empty
    std::vector<std::string> missing;           // methods this activity lacks

private:
    bool record(const JniMethod& method, const std::vector<JniArgument>& args)
    {
        for (const std::string& name : missing) {
            if (name == method.name)
                return false;
        }
        calls.push_back({method.name, args});
        return true;
    }
};

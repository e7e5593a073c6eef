/*
 * Takes the place of the Java side behind JavaBridge. Each of the three call overrides goes
 * through found(), which decides whether the method exists and records the call, and then answers
 * from the tables. The object registers itself for its lifetime, so use one at a time: a second
 * one replaces the first, and destroying either leaves no activity set.
 */
#pragma once

#include "app/JavaBridge.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// A Java activity for tests: records every static method the bridge calls,
// answers from tables, and lacks the methods it is told to lack.
class RecordingJavaActivity : public JavaActivity {
public:
    struct Call {
        std::string method;
        std::string signature;
        std::vector<JniArgument> args;
    };

    std::vector<Call> calls;
    std::set<std::string> missing;
    std::map<std::string, bool> booleans;
    std::map<std::string, std::string> strings;

    RecordingJavaActivity() { JavaBridge::setActivity(this); }
    ~RecordingJavaActivity() override { JavaBridge::setActivity(nullptr); }

    int count(const std::string& method) const
    {
        int n = 0;
        for (const Call& call : calls)
            n += call.method == method;
        return n;
    }

    bool callStaticVoidMethod(const char* className, const JniMethod& method,
                              const std::vector<JniArgument>& args) override
    {
        return found(className, method, args);
    }
    std::optional<bool> callStaticBooleanMethod(const char* className, const JniMethod& method,
                                                const std::vector<JniArgument>& args) override
    {
        if (!found(className, method, args))
            return std::nullopt;
        // A method without an entry answers false, which differs from the nullopt of a missing
        // one.
        return booleans.count(method.name) ? booleans[method.name] : false;
    }
    std::optional<std::string> callStaticStringMethod(const char* className, const JniMethod& method,
                                                      const std::vector<JniArgument>& args) override
    {
        if (!found(className, method, args))
            return std::nullopt;
        // An unlisted name gives an empty string, and the lookup adds that entry to the table.
        return strings[method.name];
    }

private:
    bool found(const char* className, const JniMethod& method, const std::vector<JniArgument>& args)
    {
        // A wrong class or a missing method leaves no record, so calls and count() cover only
        // calls that found their method.
        if (std::string(className) != JavaBridge::kActivityClass || missing.count(method.name))
            return false;
        calls.push_back({method.name, method.signature, args});
        return true;
    }
};

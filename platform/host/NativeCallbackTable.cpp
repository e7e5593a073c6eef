/*
 * Calls native callbacks by name through a table that pairs each name with its parameter types and
 * a lambda making the real call. callNativeCallback looks the name up, compares the argument
 * count, then each type, and only then runs the lambda. The lambdas check nothing themselves, so a
 * table entry's type list and its lambda must agree.
 */
#include "platform/host/NativeCallbackTable.h"

#include "app/NativeCallbacks.h"

#include <functional>
#include <map>

namespace {

enum class Param { Int, String };

struct Callback {
    std::vector<Param> params;
    std::function<void(const std::vector<JniArgument>&)> call;
};

// Relies on the checks in callNativeCallback: the index is not bounds-checked, and std::get throws
// when the argument holds another type.
int intAt(const std::vector<JniArgument>& args, size_t i)
{
    return std::get<int>(args[i]);
}

const std::string& stringAt(const std::vector<JniArgument>& args, size_t i)
{
    return std::get<std::string>(args[i]);
}

const std::map<std::string, Callback>& callbacks()
{
    // Built once, on first use. The position in a type list is the index the lambda reads:
    // NativeJniOfferCoinUpdate lists Int, String and reads 0 as the int, 1 as the string.
    static const std::map<std::string, Callback> table{
        {"NativeJniGameStart", {{}, [](auto&) { NativeJniGameStart(); }}},
        {"NativeJniAlertDialogDone", {{Param::Int}, [](auto& a) { NativeJniAlertDialogDone(intAt(a, 0)); }}},
        {"NativeJniAlertDialogCancel", {{Param::Int}, [](auto& a) { NativeJniAlertDialogCancel(intAt(a, 0)); }}},
        {"NativeJniOfferCoinUpdate",
         {{Param::Int, Param::String}, [](auto& a) { NativeJniOfferCoinUpdate(intAt(a, 0), stringAt(a, 1)); }}},
        {"NativeJniInAppCoinUpdate", {{Param::String}, [](auto& a) { NativeJniInAppCoinUpdate(stringAt(a, 0)); }}},
        {"NativeJniInAppShowProgress", {{}, [](auto&) { NativeJniInAppShowProgress(); }}},
        {"NativeJniInAppHideProgress", {{}, [](auto&) { NativeJniInAppHideProgress(); }}},
        {"NativeJniOnBackPressed", {{}, [](auto&) { NativeJniOnBackPressed(); }}},
        {"NativeJniInstallCheckCoinUpdate", {{}, [](auto&) { NativeJniInstallCheckCoinUpdate(); }}},
    };
    return table;
}

bool fits(Param param, const JniArgument& arg)
{
    return param == Param::Int ? std::holds_alternative<int>(arg) : std::holds_alternative<std::string>(arg);
}

} // namespace

std::optional<std::string> callNativeCallback(const std::string& name, const std::vector<JniArgument>& args)
{
    const auto found = callbacks().find(name);
    if (found == callbacks().end())
        return "unknown native callback: " + name;
    const Callback& callback = found->second;
    if (args.size() != callback.params.size())
        return name + " takes " + std::to_string(callback.params.size()) + " argument(s), got "
            + std::to_string(args.size());
    // Positions are reported from 1: a string given to NativeJniAlertDialogDone yields "argument 1
    // must be an integer".
    for (size_t i = 0; i < args.size(); ++i) {
        if (!fits(callback.params[i], args[i]))
            return name + ": argument " + std::to_string(i + 1) + " must be "
                + (callback.params[i] == Param::Int ? "an integer" : "a string");
    }
    callback.call(args);
    return std::nullopt;
}

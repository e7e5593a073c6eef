#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Json {
class Value;
}

// One request line of the automation driver, read as any local process may
// send it: bounded in length and in nesting, and never a reason to stop.
class RequestLine {
public:
    // Far above any real request (a `setPrefs` of every setting, a long
    // `type`); the line channels keep no more than this of one line.
    static constexpr size_t kMaxBytes = 1u << 20;
    // Requests are flat objects with an argument object or two inside.
    static constexpr int kMaxDepth = 64;

    // True with `out` the request object; false with `error` a one-line reason.
    static bool parse(std::string_view line, Json::Value& out, std::string& error);
};

#include "platform/headless/RequestLine.h"

#include <json/reader.h>
#include <json/value.h>

#include <algorithm>
#include <memory>

namespace {

// The deepest nesting of objects and arrays in `line`, counted outside
// strings, stopping as soon as it passes `limit`. Checked before parsing, so
// that a hostile line costs one pass and never reaches the parser's own
// stack limit.
int nestingDepth(std::string_view line, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < line.size() && deepest <= limit; ++i) {
        const char c = line[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

// One reader per thread, made once: building one costs more than parsing a
// typical request.
Json::CharReader& requestReader()
{
    thread_local const std::unique_ptr<Json::CharReader> reader = [] {
        Json::CharReaderBuilder builder;
        builder["collectComments"] = false;
        builder["failIfExtra"] = true;
        // A backstop only: nestingDepth has refused anything this deep.
        builder["stackLimit"] = RequestLine::kMaxDepth + 8;
        return std::unique_ptr<Json::CharReader>(builder.newCharReader());
    }();
    return *reader;
}

} // namespace

bool RequestLine::parse(std::string_view line, Json::Value& out, std::string& error)
{
    if (line.size() > kMaxBytes) {
        error = "a request line is at most " + std::to_string(kMaxBytes) + " bytes";
        return false;
    }
    if (nestingDepth(line, kMaxDepth) > kMaxDepth) {
        error = "a request nests at most " + std::to_string(kMaxDepth) + " levels deep";
        return false;
    }
    bool parsed = false;
    try {
        // No error text: the answer says what a request must be, and making one costs more than the parse.
        parsed = requestReader().parse(line.data(), line.data() + line.size(), &out, nullptr);
    } catch (const std::exception&) {
        parsed = false; // JsonCpp throws past its stack limit; nestingDepth keeps lines from it
    }
    if (!parsed || !out.isObject()) {
        error = "a request is one JSON object per line";
        return false;
    }
    return true;
}

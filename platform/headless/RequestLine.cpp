#include "platform/headless/RequestLine.h"

#include <json/reader.h>
#include <json/value.h>

#include <memory>

bool RequestLine::parse(std::string_view line, Json::Value& out, std::string& error)
{
    if (line.size() > kMaxBytes) {
        error = "a request line is at most " + std::to_string(kMaxBytes) + " bytes";
        return false;
    }
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["failIfExtra"] = true;
    builder["stackLimit"] = kMaxDepth;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    bool parsed = false;
    try {
        parsed = reader->parse(line.data(), line.data() + line.size(), &out, &errors);
    } catch (const std::exception&) {
        // JsonCpp throws when the nesting passes the stack limit.
        error = "a request nests at most " + std::to_string(kMaxDepth) + " levels deep";
        return false;
    }
    if (!parsed || !out.isObject()) {
        error = "a request is one JSON object per line";
        return false;
    }
    return true;
}

#include "net/ReplyFields.h"

#include "engine/text/Utf8.h"

#include <json/reader.h>
#include <json/value.h>

#include <cstring>
#include <memory>

namespace {

// A string value as valid UTF-8, read in place rather than through a copy.
std::string validText(const Json::Value& value)
{
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!value.getString(&begin, &end))
        return {};
    return engine::toValidUtf8(std::string_view(begin, static_cast<size_t>(end - begin)));
}

} // namespace

bool ReplyFields::parse(const char* body, Json::Value& out)
{
    if (!body)
        return false;
    try {
        // Made once per thread: building a reader costs about as much as
        // parsing a short reply. No error text is asked for; none is shown.
        thread_local const std::unique_ptr<Json::CharReader> reader = [] {
            Json::CharReaderBuilder builder;
            builder["allowComments"] = true;
            builder["collectComments"] = false;
            return std::unique_ptr<Json::CharReader>(builder.newCharReader());
        }();
        return reader->parse(body, body + std::strlen(body), &out, nullptr);
    } catch (const std::exception&) {
        return false;
    }
}

int ReplyFields::resultOf(const Json::Value& reply)
{
    return intOf(reply, "result", kNoAnswer);
}

int ReplyFields::intOf(const Json::Value& object, const char* key, int fallback)
{
    if (!object.isObject())
        return fallback;
    const Json::Value* value = object.find(key, key + std::strlen(key));
    // isInt also admits integral doubles within range, and asInt then cannot throw.
    if (!value || !value->isInt())
        return fallback;
    return value->asInt();
}

std::string ReplyFields::textOf(const Json::Value& object, const char* key, const std::string& fallback)
{
    if (!object.isObject())
        return fallback;
    const Json::Value* value = object.find(key, key + std::strlen(key));
    if (!value || !value->isString())
        return fallback;
    return validText(*value);
}

const Json::Value* ReplyFields::arrayOf(const Json::Value& object, const char* key)
{
    if (!object.isObject())
        return nullptr;
    const Json::Value* value = object.find(key, key + std::strlen(key));
    return value && value->isArray() ? value : nullptr;
}

std::string ReplyFields::textAt(const Json::Value& array, unsigned index)
{
    if (!array.isArray() || index >= array.size())
        return {};
    const Json::Value& value = array[index];
    return value.isString() ? validText(value) : std::string();
}

std::string ReplyFields::textIn(const Json::Value& element)
{
    return element.isString() ? validText(element) : std::string();
}

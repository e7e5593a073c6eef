#pragma once

#include <string>

namespace Json {
class Value;
}

// Reading the game server's JSON replies. Replies are outside data: a key of
// the wrong type counts as missing and takes the caller's default, texts
// come out as valid UTF-8 (broken bytes and lone "\ud800" escapes become
// U+FFFD), and nothing here throws.
class ReplyFields {
public:
    // The code of every failure without a server code: no connection, HTTP
    // error, a body that is not JSON, no integer "result".
    static constexpr int kNoAnswer = -999;
    static constexpr int kSuccess = 1;

    // Parses one JSON document (comments allowed). False for anything else.
    static bool parse(const char* body, Json::Value& out);
    // The integer "result" of a reply object; kNoAnswer when missing or not an integer.
    static int resultOf(const Json::Value& reply);

    // `object[key]` when object is a JSON object and the value is an integer
    // that fits an int (2.0 counts, 2.5 and "2" do not); else `fallback`.
    static int intOf(const Json::Value& object, const char* key, int fallback);
    // `object[key]` when it is a JSON string; else `fallback`.
    static std::string textOf(const Json::Value& object, const char* key, const std::string& fallback = {});
    // `object[key]` when it is a JSON array; else null.
    static const Json::Value* arrayOf(const Json::Value& object, const char* key);
    // The string at `index` of an array; empty for any other element, so that
    // the positions of the elements after it stay right.
    static std::string textAt(const Json::Value& array, unsigned index);
    // An element's string, or empty when it is not one; for walking an array.
    static std::string textIn(const Json::Value& element);
};

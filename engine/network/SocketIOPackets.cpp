/*
 * Turns Engine.IO and Socket.IO packet text into C++ values and back, as free functions that keep
 * no state between calls. Outgoing events are built by quoting the name and payload as JSON
 * strings, with broken UTF-8 replaced on the way. Incoming events are cut up by index: a light
 * scanner finds where each JSON value ends, so an argument is passed on as raw text, and JsonCpp
 * is used only for the open packet and for names with escapes. Bad input is reported as nullopt or
 * npos.
 */
#include "engine/network/SocketIOPackets.h"

#include <json/json.h>

#include <memory>

namespace engine::sio {

namespace {

// Length of the valid UTF-8 sequence starting at `text[i]`, or 0.
size_t utf8SequenceLength(std::string_view text, size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    unsigned minimum = 0;
    unsigned codePoint = 0;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // Checked before the loop, so a sequence cut off by the end of the text is never read past it.
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Rejects overlong forms, surrogates and values past U+10FFFF. The bytes C0 80 decode to 0,
    // below the two-byte minimum of 0x80, so they fail; ED 95 9C gives 0xD55C, just under the
    // surrogates, and passes.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

bool isJsonWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

size_t skipWhitespace(std::string_view text, size_t i)
{
    while (i < text.size() && isJsonWhitespace(text[i]))
        ++i;
    return i;
}

// Just past the closing quote of the string opening at `text[i]`.
size_t stringEnd(std::string_view text, size_t i)
{
    for (++i; i < text.size(); ++i) {
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string. A backslash at the very end runs off the text and gives npos.
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return std::string_view::npos;
}

std::optional<Json::Value> parseJson(std::string_view text)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors))
            return std::nullopt;
    } catch (const std::exception&) {
        // JsonCpp throws past its nesting limit: a server's packet must not end the game.
        return std::nullopt;
    }
    return value;
}

} // namespace

std::string jsonQuote(std::string_view text)
{
    static const char* const kHex = "0123456789abcdef";
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.push_back('"');
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const size_t length = utf8SequenceLength(text, i);
            if (length == 0) {
                // U+FFFD in UTF-8. Only one byte is skipped, so scanning resumes at the very next
                // one: a lone ED 95 becomes two replacement characters.
                quoted += "\xEF\xBF\xBD";
                ++i;
            } else {
                quoted.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\b':
            quoted += "\\b";
            break;
        case '\f':
            quoted += "\\f";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (c < 0x20) {
                quoted += "\\u00";
                quoted.push_back(kHex[c >> 4]);
                quoted.push_back(kHex[c & 0xF]);
            } else {
                quoted.push_back(static_cast<char>(c));
            }
        }
        ++i;
    }
    quoted.push_back('"');
    return quoted;
}

std::string encodeEvent(std::string_view name, std::string_view payloadText)
{
    return "42[" + jsonQuote(name) + "," + jsonQuote(payloadText) + "]";
}

size_t jsonValueEnd(std::string_view text, size_t start)
{
    constexpr size_t npos = std::string_view::npos;
    size_t i = skipWhitespace(text, start);
    if (i >= text.size())
        return npos;
    const char first = text[i];
    if (first == '"')
        return stringEnd(text, i);
    if (first == '{' || first == '[') {
        // Brackets are matched by depth only; what is inside is the
        // receiver's to parse.
        int depth = 0;
        while (i < text.size()) {
            const char c = text[i];
            // Strings are skipped whole, so a bracket inside one does not change the depth.
            if (c == '"') {
                i = stringEnd(text, i);
                if (i == npos)
                    return npos;
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if (c == '}' || c == ']')
                --depth;
            // Stepping first makes the result lie just past the closing bracket: `[1,[2]]` reaches
            // depth 0 at index 6 and returns 7.
            ++i;
            if (depth == 0)
                return i;
        }
        return npos;
    }
    // Numbers, true, false and null run up to a delimiter or the end of the text; their spelling
    // is not checked. An empty run, as when a comma comes first, gives npos.
    const size_t begin = i;
    while (i < text.size() && text[i] != ',' && text[i] != ']' && text[i] != '}' && !isJsonWhitespace(text[i]))
        ++i;
    return i > begin ? i : npos;
}

std::optional<OpenPacket> parseOpen(std::string_view json)
{
    const auto value = parseJson(json);
    // The object check must come before the lookups by key, which JsonCpp allows only on objects
    // or null.
    if (!value || !value->isObject())
        return std::nullopt;
    OpenPacket open;
    const Json::Value& sid = (*value)["sid"];
    if (!sid.isString())
        return std::nullopt;
    open.sid = sid.asString();
    const Json::Value& interval = (*value)["pingInterval"];
    const Json::Value& timeout = (*value)["pingTimeout"];
    // A missing, non-integer or non-positive value leaves the default from OpenPacket in place, so
    // both times are always above zero.
    if (interval.isInt() && interval.asInt() > 0)
        open.pingIntervalMs = interval.asInt();
    if (timeout.isInt() && timeout.asInt() > 0)
        open.pingTimeoutMs = timeout.asInt();
    return open;
}

// Walks the text once from left to right. For `["message","hi"]` the name token spans indexes 1 to
// 10 and the argument 11 to 15, giving the name without quotes and the argument with them.
std::optional<EventPacket> parseEvent(std::string_view text)
{
    size_t i = 0;
    if (i < text.size() && text[i] == '/') {
        const size_t comma = text.find(',');
        // The default namespace may be spelled out, as in `/,["a"]`; a prefix such as `/chat,` is
        // refused.
        if (comma == std::string_view::npos || text.substr(0, comma) != "/")
            return std::nullopt;
        i = comma + 1;
    }
    // An ack id is skipped and not kept in the result.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    i = skipWhitespace(text, i);
    if (i >= text.size() || text[i] != '[')
        return std::nullopt;

    const size_t nameBegin = skipWhitespace(text, i + 1);
    if (nameBegin >= text.size() || text[nameBegin] != '"')
        return std::nullopt;
    const size_t nameEnd = jsonValueEnd(text, nameBegin);
    if (nameEnd == std::string_view::npos)
        return std::nullopt;
    EventPacket event;
    const std::string_view nameToken = text.substr(nameBegin, nameEnd - nameBegin);
    // Without a backslash, the token minus its two quotes already is the name. The token has at
    // least those two characters, because jsonValueEnd found a closing quote.
    if (nameToken.find('\\') == std::string_view::npos) {
        // Event names are plain words: no need to decode.
        event.name = std::string(nameToken.substr(1, nameToken.size() - 2));
    } else {
        const auto name = parseJson(nameToken);
        if (!name || !name->isString())
            return std::nullopt;
        event.name = name->asString();
    }
    i = skipWhitespace(text, nameEnd);
    if (i < text.size() && text[i] == ',') {
        const size_t argumentBegin = skipWhitespace(text, i + 1);
        // A comma with no value after it, as in `["a",]`, yields npos here and the whole event is
        // refused.
        const size_t argumentEnd = jsonValueEnd(text, argumentBegin);
        if (argumentEnd == std::string_view::npos)
            return std::nullopt;
        event.firstArgument = std::string(text.substr(argumentBegin, argumentEnd - argumentBegin));
        i = argumentEnd;
    } else if (i >= text.size() || text[i] != ']') {
        return std::nullopt;
    }
    return event;
}

} // namespace engine::sio

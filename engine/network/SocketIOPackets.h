#pragma once

#include <optional>
#include <string>
#include <string_view>

// The text formats of Engine.IO 4 and Socket.IO 5 as the client needs them,
// kept apart from the socket code so they can be tested on their own.
namespace engine::sio {

// `text` as a JSON string with its quotes. UTF-8 stays as it is (Hangul goes
// out unescaped); a byte that is not part of valid UTF-8 becomes U+FFFD,
// because a peer drops the whole connection on an invalid text frame.
std::string jsonQuote(std::string_view text);

// `42["name","payload"]`: an event with the payload as one string argument.
std::string encodeEvent(std::string_view name, std::string_view payloadText);

// The index just past the JSON value that starts at or after `start`
// (leading whitespace skipped), or npos when there is no well-formed value.
size_t jsonValueEnd(std::string_view text, size_t start);

struct OpenPacket {
    std::string sid;
    int pingIntervalMs = 25000;
    int pingTimeoutMs = 20000;
};
// The JSON of an Engine.IO open packet (the text after "0").
std::optional<OpenPacket> parseOpen(std::string_view json);

struct EventPacket {
    std::string name;
    std::string firstArgument; // raw JSON text; empty when there was none
};
// A Socket.IO event of the default namespace: the text after "42", i.e.
// [ack id]["name", arg...]. Another namespace or malformed text gives nullopt.
std::optional<EventPacket> parseEvent(std::string_view text);

} // namespace engine::sio

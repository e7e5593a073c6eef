// Engine.IO and Socket.IO packet texts from the realtime server: the open
// packet, events of any shape, JSON value scanning, and an event the client
// writes reading back as the same name and argument.
#include "engine/network/SocketIOPackets.h"
#include "engine/text/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    (void)engine::sio::parseOpen(text);
    if (const auto event = engine::sio::parseEvent(text)) {
        if (event->firstArgument.size() > text.size())
            std::abort();
    }
    const size_t end = engine::sio::jsonValueEnd(text, 0);
    if (end != std::string_view::npos && end > text.size())
        std::abort();

    // What we send is always valid UTF-8 and reads back as it was meant.
    const size_t split = size > 0 ? data[0] % size : 0;
    const std::string name(text.substr(0, split));
    const std::string payload(text.substr(split));
    const std::string quoted = engine::sio::jsonQuote(payload);
    if (engine::toValidUtf8(quoted) != quoted)
        std::abort();
    const std::string packet = engine::sio::encodeEvent(name, payload);
    const auto back = engine::sio::parseEvent(std::string_view(packet).substr(2));
    if (!back || back->name != engine::toValidUtf8(name) || back->firstArgument != quoted)
        std::abort();
    return 0;
}

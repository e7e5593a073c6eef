// Server WebSocket frames arriving in pieces of any size, as the socket
// hands them over: the first byte sets the piece size, the rest is the
// stream. The reader must never read past what it was given.
#include "engine/network/WebSocketFrames.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

class CountingSink : public engine::ws::FrameSink {
public:
    bool onMessage(engine::ws::Opcode, std::string_view payload) override
    {
        bytes += payload.size();
        return true;
    }
    bool onControl(engine::ws::Opcode opcode, std::string_view payload) override
    {
        if (payload.size() > 125)
            std::abort(); // control frames are short by definition
        return opcode != engine::ws::Opcode::Close;
    }
    size_t bytes = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t piece = 1 + data[0] % 64;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

    // A small limit, so that the too-large path is reached too.
    engine::ws::FrameReader reader(4096);
    CountingSink sink;
    std::string held;
    for (size_t at = 0; at < stream.size(); at += piece) {
        held.append(stream.substr(at, piece));
        const engine::ws::FrameReader::Result result = reader.read(held, sink);
        if (result.consumed > held.size())
            std::abort();
        if (result.error != engine::ws::FrameError::None)
            break;
        held.erase(0, result.consumed);
    }
    if (sink.bytes > stream.size())
        std::abort();
    return 0;
}

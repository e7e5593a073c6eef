#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The client's side of WebSocket framing, kept apart from the socket code so
// that it can be tested on bytes alone. Server frames arrive unmasked; every
// frame a client sends is masked. No extension is ever negotiated, so the
// reserved bits must stay clear.
namespace engine::ws {

enum class Opcode : uint8_t {
    Continuation = 0x0,
    Text = 0x1,
    Binary = 0x2,
    Close = 0x8,
    Ping = 0x9,
    Pong = 0xA,
};

enum class FrameError {
    None,
    ReservedBits,          // an extension bit we never agreed to
    BadOpcode,             // one of the reserved opcodes
    MaskedServerFrame,     // a server never masks
    BadControlFrame,       // fragmented, or a payload over 125 bytes
    BadLength,             // not the shortest form, or the top bit set
    UnexpectedContinuation,
    MissingContinuation,   // a new message began before the last one ended
    MessageTooLarge,
    BadClosePayload,       // one byte: half a status code
};

std::string_view describe(FrameError error);

// What the reader hands over, in the order the frames came. A text or binary
// message arrives whole, its fragments joined. `payload` is valid only during
// the call. Returning false stops the reader after this frame.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual bool onMessage(Opcode opcode, std::string_view payload) = 0;
    virtual bool onControl(Opcode opcode, std::string_view payload) = 0;
};

// Reads server frames from a byte stream that arrives in pieces of any size.
class FrameReader {
public:
    // The default refuses a message over 16 MiB, far above what the game's
    // server allows: anything near it is a broken or hostile peer.
    static constexpr size_t kDefaultMaxMessageBytes = 16u << 20;

    explicit FrameReader(size_t maxMessageBytes = kDefaultMaxMessageBytes)
        : m_maxMessageBytes(maxMessageBytes)
    {
    }

    struct Result {
        size_t consumed = 0; // bytes of whole frames; the rest waits for more
        FrameError error = FrameError::None;
    };
    // Hands every complete frame at the front of `bytes` to `sink`. The caller
    // keeps the unconsumed tail and offers it again with what follows. After
    // an error the connection is unusable.
    Result read(std::string_view bytes, FrameSink& sink);

private:
    size_t m_maxMessageBytes;
    bool m_inMessage = false; // a fragmented message is waiting for its end
    Opcode m_messageOpcode = Opcode::Text;
    std::string m_fragments;
};

using Mask = std::array<uint8_t, 4>;

// Appends one final (unfragmented) client frame carrying `payload`, masked
// with `mask`, to `out`.
void appendClientFrame(std::string& out, Opcode opcode, std::string_view payload, Mask mask);

// The payload of a close frame: the status code, big-endian, then the reason.
std::string closePayload(uint16_t code, std::string_view reason = {});

constexpr uint16_t kCloseNormal = 1000;

} // namespace engine::ws

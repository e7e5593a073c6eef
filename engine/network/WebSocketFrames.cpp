/*
 * Decodes frames from raw server bytes and builds masked client frames, without touching a socket.
 * Incoming bytes run through one loop that checks a header, waits until the whole frame is there
 * and passes the payload to the sink. Fragments are joined in a buffer that survives between
 * calls, while control frames arriving among them bypass it. Both directions share the bit
 * constants and the big-endian byte order.
 */
#include "engine/network/WebSocketFrames.h"

namespace engine::ws {

namespace {

constexpr uint8_t kFinalBit = 0x80;
constexpr uint8_t kReservedBits = 0x70;
constexpr uint8_t kOpcodeBits = 0x0F;
constexpr uint8_t kMaskBit = 0x80;
constexpr uint8_t kLengthBits = 0x7F;
constexpr uint8_t kLength16 = 126;
constexpr uint8_t kLength64 = 127;
// The largest length the 7-bit field can state directly, because 126 and 127 announce a longer
// field.
constexpr size_t kMaxControlPayload = 125;

bool isKnownOpcode(uint8_t opcode)
{
    switch (static_cast<Opcode>(opcode)) {
    case Opcode::Continuation:
    case Opcode::Text:
    case Opcode::Binary:
    case Opcode::Close:
    case Opcode::Ping:
    case Opcode::Pong:
        return true;
    }
    return false;
}

bool isControl(Opcode opcode)
{
    return (static_cast<uint8_t>(opcode) & 0x8) != 0;
}

// The caller must first make sure that `count` bytes exist from `at`. The bytes 0x01 0x2C give
// 300.
uint64_t readBigEndian(std::string_view bytes, size_t at, size_t count)
{
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

void appendBigEndian(std::string& out, uint64_t value, size_t count)
{
    // Counts down so that the highest byte goes out first; the test comes before the decrement, so
    // the body never sees a wrapped index.
    for (size_t i = count; i-- > 0;)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

std::string_view describe(FrameError error)
{
    switch (error) {
    case FrameError::None:
        return "no error";
    case FrameError::ReservedBits:
        return "reserved bits set";
    case FrameError::BadOpcode:
        return "unknown opcode";
    case FrameError::MaskedServerFrame:
        return "masked frame from the server";
    case FrameError::BadControlFrame:
        return "fragmented or over-long control frame";
    case FrameError::BadLength:
        return "badly encoded frame length";
    case FrameError::UnexpectedContinuation:
        return "continuation frame outside a message";
    case FrameError::MissingContinuation:
        return "new message inside a fragmented one";
    case FrameError::MessageTooLarge:
        return "message too large";
    case FrameError::BadClosePayload:
        return "malformed close frame";
    }
    return "unknown error";
}

FrameReader::Result FrameReader::read(std::string_view bytes, FrameSink& sink)
{
    // Moves only past whole frames, so on an error or a short read `consumed` stops at the start
    // of the frame concerned.
    size_t at = 0;
    auto fail = [&](FrameError error) { return Result{at, error}; };
    for (;;) {
        const size_t available = bytes.size() - at;
        if (available < 2)
            return Result{at, FrameError::None};
        const auto first = static_cast<uint8_t>(bytes[at]);
        const auto second = static_cast<uint8_t>(bytes[at + 1]);
        // Everything the first two bytes tell is checked before waiting for
        // the rest, so that a bad frame fails at once rather than after a
        // payload that may never come.
        if (first & kReservedBits)
            return fail(FrameError::ReservedBits);
        if (!isKnownOpcode(first & kOpcodeBits))
            return fail(FrameError::BadOpcode);
        if (second & kMaskBit)
            return fail(FrameError::MaskedServerFrame);
        const auto opcode = static_cast<Opcode>(first & kOpcodeBits);
        const bool final = (first & kFinalBit) != 0;
        const uint8_t shortLength = second & kLengthBits;
        const bool control = isControl(opcode);
        if (control && (!final || shortLength > kMaxControlPayload))
            return fail(FrameError::BadControlFrame);
        if (!control) {
            // Control frames skip these checks: they may sit between two fragments and leave the
            // open message as it is.
            if (opcode == Opcode::Continuation && !m_inMessage)
                return fail(FrameError::UnexpectedContinuation);
            if (opcode != Opcode::Continuation && m_inMessage)
                return fail(FrameError::MissingContinuation);
        }

        size_t header = 2;
        uint64_t length = shortLength;
        if (shortLength == kLength16) {
            header = 4;
            if (available < header)
                return Result{at, FrameError::None};
            length = readBigEndian(bytes, at + 2, 2);
            if (length < kLength16)
                return fail(FrameError::BadLength);
        } else if (shortLength == kLength64) {
            header = 10;
            if (available < header)
                return Result{at, FrameError::None};
            length = readBigEndian(bytes, at + 2, 8);
            // A value that fits 16 bits belongs in the shorter form: 65535 is refused here, 65536
            // is accepted.
            if (length <= 0xFFFF || (length >> 63) != 0)
                return fail(FrameError::BadLength);
        }
        // Each fragment already joined passed this same test, so the subtraction cannot go below
        // zero. With a limit of 100 and 60 bytes joined, a frame of 41 fails, even before its
        // payload has arrived.
        const size_t joined = m_inMessage ? m_fragments.size() : 0;
        if (!control && length > m_maxMessageBytes - joined)
            return fail(FrameError::MessageTooLarge);
        // `available` is at least `header` here, so the difference cannot wrap. This frame has
        // changed no state yet, which lets the next call parse its header again from the first
        // byte.
        if (available - header < length)
            return Result{at, FrameError::None};

        const std::string_view payload = bytes.substr(at + header, static_cast<size_t>(length));
        if (opcode == Opcode::Close && payload.size() == 1)
            return fail(FrameError::BadClosePayload);
        // Counted before the sink runs, so a frame whose sink call returns false is still consumed
        // and not offered twice.
        at += header + payload.size();

        bool more = true;
        if (control) {
            more = sink.onControl(opcode, payload);
        } else if (final && !m_inMessage) {
            // The common case: a whole message in one frame, handed over in
            // place without a copy.
            more = sink.onMessage(opcode, payload);
        } else {
            if (!m_inMessage) {
                m_inMessage = true;
                m_messageOpcode = opcode;
                // Copied, because the view points into the caller's bytes, which may be gone when
                // the next fragment comes.
                m_fragments.assign(payload);
            } else {
                m_fragments.append(payload);
            }
            if (final) {
                m_inMessage = false;
                more = sink.onMessage(m_messageOpcode, m_fragments);
                m_fragments.clear();
            }
        }
        if (!more)
            return Result{at, FrameError::None};
    }
}

void appendClientFrame(std::string& out, Opcode opcode, std::string_view payload, Mask mask)
{
    out.push_back(static_cast<char>(kFinalBit | static_cast<uint8_t>(opcode)));
    const size_t size = payload.size();
    if (size < kLength16) {
        out.push_back(static_cast<char>(kMaskBit | size));
    } else if (size <= 0xFFFF) {
        out.push_back(static_cast<char>(kMaskBit | kLength16));
        appendBigEndian(out, size, 2);
    } else {
        out.push_back(static_cast<char>(kMaskBit | kLength64));
        appendBigEndian(out, size, 8);
    }
    // The mask precedes the payload so that the receiver can undo the XOR by repeating it. Masking
    // from `start` leaves the header and earlier contents of `out` alone.
    out.append(reinterpret_cast<const char*>(mask.data()), mask.size());
    const size_t start = out.size();
    out.append(payload);
    for (size_t i = 0; i < size; ++i)
        out[start + i] = static_cast<char>(static_cast<uint8_t>(out[start + i]) ^ mask[i & 3]);
}

std::string closePayload(uint16_t code, std::string_view reason)
{
    std::string payload;
    appendBigEndian(payload, code, 2);
    // Cut to 123 bytes, so that with the two-byte code the payload still fits a control frame.
    payload.append(reason.substr(0, kMaxControlPayload - 2));
    return payload;
}

} // namespace engine::ws

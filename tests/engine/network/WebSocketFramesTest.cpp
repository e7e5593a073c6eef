// The client's WebSocket framing on byte fixtures.
#include "engine/network/WebSocketFrames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::ws::appendClientFrame;
using engine::ws::FrameError;
using engine::ws::FrameReader;
using engine::ws::Mask;
using engine::ws::Opcode;

namespace {

// A server frame: unmasked, with the shortest length form.
std::string serverFrame(uint8_t firstByte, const std::string& payload)
{
    // The caller's first byte carries both the final bit and the opcode: 0x81 is a final text
    // frame, 0x01 a text frame with more to follow.
    std::string frame(1, static_cast<char>(firstByte));
    const size_t size = payload.size();
    // Below 126 the second byte is the length itself, and its top bit stays clear, which marks the
    // frame as unmasked.
    if (size < 126) {
        frame.push_back(static_cast<char>(size));
    } else if (size <= 0xFFFF) {
        // 126 announces a 16-bit length, high byte first: 300 is 0x012C and goes out as 01 2C.
        frame += '\x7E';
        frame += static_cast<char>(size >> 8);
        frame += static_cast<char>(size & 0xFF);
    } else {
        // 127 announces eight length bytes, again highest first, hence the shift running from 56
        // down to 0.
        frame += '\x7F';
        for (int shift = 56; shift >= 0; shift -= 8)
            frame += static_cast<char>((static_cast<uint64_t>(size) >> shift) & 0xFF);
    }
    return frame + payload;
}

// Turns each callback into one line of text, so a test can compare the content and order of
// messages and control frames in a single list. Its return values steer the reader: true lets it
// go on to the next frame, false stops it, which here happens only for a close.
class RecordingSink : public engine::ws::FrameSink {
public:
    bool onMessage(Opcode opcode, std::string_view payload) override
    {
        // Copied into an owned string, because feed() erases consumed bytes from its buffer after
        // each read and a view into that buffer would not survive.
        lines.push_back((opcode == Opcode::Text ? "text " : "binary ") + std::string(payload));
        return true;
    }
    bool onControl(Opcode opcode, std::string_view payload) override
    {
        const char* name = opcode == Opcode::Ping ? "ping " : opcode == Opcode::Pong ? "pong " : "close ";
        lines.push_back(name + std::string(payload));
        return opcode != Opcode::Close;
    }
    std::vector<std::string> lines;
};

// What a whole feed() run produced. An incomplete frame at the end is no error: it shows up as
// `left` above zero with `error` still None.
struct Outcome {
    std::vector<std::string> lines;
    FrameError error = FrameError::None;
    size_t left = 0; // bytes still held when the stream ended
};

// Offers `stream` in the given pieces, keeping the unconsumed tail as the
// client's read buffer does.
Outcome feed(const std::string& stream, const std::vector<size_t>& pieceSizes,
             size_t maxMessageBytes = FrameReader::kDefaultMaxMessageBytes)
{
    // One reader serves all pieces, since a message's earlier fragments have to be remembered from
    // one read to the next.
    FrameReader reader(maxMessageBytes);
    RecordingSink sink;
    std::string held;
    size_t at = 0;
    Outcome outcome;
    for (size_t size : pieceSizes) {
        // The piece sizes must not add up to more than the stream: append() throws once `at` lies
        // past its end. A size of 0 is fine even at the very end and simply repeats the read with
        // what is held.
        held.append(stream, at, size);
        at += size;
        const auto result = reader.read(held, sink);
        // Erased before the error check, so `left` leaves out the consumed bytes after a failed
        // read too.
        held.erase(0, result.consumed);
        if (result.error != FrameError::None) {
            outcome.error = result.error;
            break;
        }
    }
    outcome.lines = sink.lines;
    outcome.left = held.size();
    return outcome;
}

Outcome feedWhole(const std::string& stream, size_t maxMessageBytes = FrameReader::kDefaultMaxMessageBytes)
{
    return feed(stream, {stream.size()}, maxMessageBytes);
}

} // namespace

// Every length form, both data opcodes, a fragmented message with control
// frames between its fragments, and a close: whatever the read boundaries.
TEST(WebSocketFrameReader, SameMessagesWhereverTheReadsSplitTheStream)
{
    const std::string medium(300, 'm');
    // The explicit length of 7 is the two header bytes plus "Hello". The ping and pong sit between
    // the fragments "frag", "men" and "ted", so they must be reported before the joined "text
    // fragmented".
    const std::string stream = std::string("\x81\x05Hello", 7) // the protocol's own example
        + serverFrame(0x82, medium) + serverFrame(0x01, "frag") // text, not final
        + serverFrame(0x89, "are you there") + serverFrame(0x00, "men") // continuation, not final
        + serverFrame(0x8A, "") + serverFrame(0x80, "ted") // final continuation
        + serverFrame(0x81, "") + serverFrame(0x88, std::string("\x03\xE8", 2) + "bye");
    const std::vector<std::string> expected = {
        "text Hello",
        "binary " + medium,
        "ping are you there",
        "pong ",
        "text fragmented",
        "text ",
        "close " + std::string("\x03\xE8", 2) + "bye",
    };

    EXPECT_EQ(feedWhole(stream).lines, expected);
    // Both ends are included: a cut at 0 or at the full size makes one of the two reads add
    // nothing, which must change nothing.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const auto outcome = feed(stream, {cut, stream.size() - cut});
        EXPECT_EQ(outcome.lines, expected);
        EXPECT_EQ(outcome.error, FrameError::None);
        EXPECT_EQ(outcome.left, 0u);
    }
    // One byte per read, so every header and payload is split at every possible place.
    EXPECT_EQ(feed(stream, std::vector<size_t>(stream.size(), 1)).lines, expected);
}

TEST(WebSocketFrameReader, SixtyFourBitLengthsArriveWhole)
{
    std::string large(70000, 'x');
    // A distinct last byte makes a payload that is shifted or filled up wrongly differ from the
    // expected one.
    large.back() = 'y';
    const std::string stream = serverFrame(0x82, large) + serverFrame(0x81, "after");
    // Checks the fixture itself before relying on it: 70000 is 0x11170, so the length bytes end in
    // 01 11 70.
    ASSERT_EQ(stream.substr(0, 10), std::string("\x82\x7F\x00\x00\x00\x00\x00\x01\x11\x70", 10));
    const std::vector<std::string> expected = {"binary " + large, "text after"};
    // The first frame takes 10 + 70000 = 70010 bytes. The cuts fall inside its header, right
    // behind it, within the payload, one byte before the frame's end, exactly at it, and one byte
    // into the next frame.
    for (size_t cut : {1, 2, 5, 9, 10, 11, 40000, 70009, 70010, 70011}) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        EXPECT_EQ(feed(stream, {cut, stream.size() - cut}).lines, expected);
    }
}

TEST(WebSocketFrameReader, AStopFromTheSinkLeavesTheRestUnread)
{
    FrameReader reader;
    RecordingSink sink;
    const std::string stream = serverFrame(0x88, "") + serverFrame(0x81, "late");
    const auto result = reader.read(stream, sink);
    // The two bytes are the empty close frame: the frame whose callback said stop still counts as
    // consumed, while the text behind it does not.
    EXPECT_EQ(result.consumed, 2u);
    EXPECT_EQ(sink.lines, std::vector<std::string>{"close "});
}

// A bad frame is refused from its header alone, after the good frames before
// it were handed over.
TEST(WebSocketFrameReader, ProtocolErrors)
{
    const std::string good = serverFrame(0x81, "ok");
    // Most entries are bare headers, so a reader that waited for the payload would report None.
    // The masked frame, for one, announces 5 bytes (0x85 is the mask bit plus 5) and ends after
    // its mask. The absurd length is 2^40. Splitting the literals around "a" and "b" keeps those
    // letters from being read as further hex digits of the escape before them.
    const struct {
        const char* name;
        std::string bytes;
        FrameError error;
    } cases[] = {
        {"reserved opcode", std::string("\x83\x00", 2), FrameError::BadOpcode},
        {"reserved control opcode", std::string("\x8B\x00", 2), FrameError::BadOpcode},
        {"extension bit", std::string("\xC1\x00", 2), FrameError::ReservedBits},
        {"masked by the server", std::string("\x81\x85\x37\xfa\x21\x3d", 6), FrameError::MaskedServerFrame},
        {"fragmented ping", std::string("\x09\x00", 2), FrameError::BadControlFrame},
        {"ping over 125 bytes", std::string("\x89\x7E\x00\x7E", 4), FrameError::BadControlFrame},
        {"continuation first", std::string("\x80\x00", 2), FrameError::UnexpectedContinuation},
        {"message inside a message",
         std::string("\x01\x01"
                     "a"
                     "\x81\x01"
                     "b",
                     6),
         FrameError::MissingContinuation},
        {"16-bit form for 5 bytes", std::string("\x81\x7E\x00\x05", 4), FrameError::BadLength},
        {"64-bit form for 300 bytes", std::string("\x82\x7F\x00\x00\x00\x00\x00\x00\x01\x2C", 10),
         FrameError::BadLength},
        {"64-bit length with the top bit", std::string("\x82\x7F\x80\x00\x00\x00\x00\x00\x00\x00", 10),
         FrameError::BadLength},
        {"absurd length", std::string("\x82\x7F\x00\x00\x01\x00\x00\x00\x00\x00", 10), FrameError::MessageTooLarge},
        {"half a close code", std::string("\x88\x01\x03", 3), FrameError::BadClosePayload},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = feedWhole(good + c.bytes);
        EXPECT_EQ(outcome.error, c.error);
        // In the nested message case this also shows that the unfinished "a" is never handed over.
        EXPECT_EQ(outcome.lines, std::vector<std::string>{"text ok"});
        EXPECT_FALSE(engine::ws::describe(c.error).empty());
    }
}

TEST(WebSocketFrameReader, TheSizeLimitCountsEveryFragmentOfAMessage)
{
    // The limit is inclusive: 10 bytes pass a limit of 10, 11 do not.
    EXPECT_EQ(feedWhole(serverFrame(0x81, std::string(10, 'a')), 10).lines,
              std::vector<std::string>{"text aaaaaaaaaa"});
    EXPECT_EQ(feedWhole(serverFrame(0x81, std::string(11, 'a')), 10).error, FrameError::MessageTooLarge);
    // Each fragment is well under the limit of 10, but 6 + 3 + 2 = 11 is not, so only a running
    // total can refuse it.
    const std::string fragments = serverFrame(0x01, "123456") + serverFrame(0x00, "789") + serverFrame(0x80, "01");
    EXPECT_EQ(feedWhole(fragments, 10).error, FrameError::MessageTooLarge);
    EXPECT_EQ(feedWhole(fragments, 11).lines, std::vector<std::string>{"text 12345678901"});
}

TEST(WebSocketFrameReader, TheDefaultLimitHoldsAtItsValueAndRefusesOneByteMore)
{
    constexpr size_t limit = FrameReader::kDefaultMaxMessageBytes;
    const Outcome at = feedWhole(serverFrame(0x82, std::string(limit, 'a')));
    EXPECT_EQ(at.error, FrameError::None);
    ASSERT_EQ(at.lines.size(), 1u);
    EXPECT_EQ(at.lines[0].size(), std::string("binary ").size() + limit);
    // Refused from the header alone: the reader never waits for the payload.
    const std::string pastHeader = serverFrame(0x82, std::string(limit + 1, 'a')).substr(0, 10);
    EXPECT_EQ(feedWhole(pastHeader).error, FrameError::MessageTooLarge);
}

TEST(WebSocketFrameWriter, MasksWithTheShortestLengthForm)
{
    // The protocol's example: "Hello" masked with 37 fa 21 3d.
    std::string out;
    // 0x85 is the mask bit plus length 5. The mask repeats every four bytes: 'H' is 0x48 ^ 0x37 =
    // 0x7F, and 'o', the fifth byte, meets 0x37 again and gives 0x58.
    appendClientFrame(out, Opcode::Text, "Hello", Mask{0x37, 0xfa, 0x21, 0x3d});
    EXPECT_EQ(out, std::string("\x81\x85\x37\xfa\x21\x3d\x7f\x9f\x4d\x51\x58", 11));

    // Sizes on both sides of each change of length form. The second byte always has the mask bit
    // set: 125 gives 0xFD, 126 gives 0xFE with two length bytes, 65536 gives 0xFF with eight.
    const struct {
        size_t size;
        std::string header;
    } cases[] = {
        {0, std::string("\x82\x80", 2)},
        {125, std::string("\x82\xFD", 2)},
        {126, std::string("\x82\xFE\x00\x7E", 4)},
        {65535, std::string("\x82\xFE\xFF\xFF", 4)},
        {65536, std::string("\x82\xFF\x00\x00\x00\x00\x00\x01\x00\x00", 10)},
    };
    // Four different bytes, so a mask applied from the wrong offset cannot go unnoticed.
    const Mask mask{0x01, 0x80, 0xFF, 0x5A};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        std::string payload(c.size, '\0');
        for (size_t i = 0; i < c.size; ++i)
            payload[i] = static_cast<char>(i * 7);
        // Text already in the buffer proves that the frame is appended and does not replace what
        // waits there.
        std::string frame = "kept";
        appendClientFrame(frame, Opcode::Binary, payload, mask);
        ASSERT_EQ(frame.substr(0, 4), "kept");
        ASSERT_EQ(frame.substr(4, c.header.size()), c.header);
        // Layout is "kept", header, mask, payload. For 126 bytes the mask starts at 4 + 4 = 8, the
        // payload at 12, and the total is 138.
        const size_t maskAt = 4 + c.header.size();
        ASSERT_EQ(frame.size(), maskAt + 4 + c.size);
        EXPECT_EQ(frame.substr(maskAt, 4), std::string(reinterpret_cast<const char*>(mask.data()), 4));
        std::string unmasked = frame.substr(maskAt + 4);
        for (size_t i = 0; i < unmasked.size(); ++i)
            unmasked[i] = static_cast<char>(static_cast<uint8_t>(unmasked[i]) ^ mask[i % 4]);
        EXPECT_EQ(unmasked, payload);
    }
}

TEST(WebSocketFrameWriter, ClosePayloadIsTheCodeThenAShortReason)
{
    EXPECT_EQ(engine::ws::closePayload(1000), std::string("\x03\xE8", 2));
    // A control frame holds at most 125 bytes and the code takes two, so the 200-byte reason is
    // cut to 123.
    const std::string payload = engine::ws::closePayload(1002, std::string(200, 'r'));
    EXPECT_EQ(payload.size(), 125u);
    EXPECT_EQ(payload.substr(0, 2), std::string("\x03\xEA", 2));
}

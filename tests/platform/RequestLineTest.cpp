// The driver's request lines as a hostile local process could send them.
#include "platform/headless/LineBuffer.h"
#include "platform/headless/RequestLine.h"

#include <gtest/gtest.h>
#include <json/value.h>

namespace {

// A request whose "x" argument is `levels` arrays deep; the object itself is
// one level more.
std::string nested(int levels)
{
    return "{\"cmd\": \"state\", \"x\": " + std::string(static_cast<size_t>(levels), '[')
        + std::string(static_cast<size_t>(levels), ']') + "}";
}

// A valid request of exactly `bytes` bytes. The frame around the text takes 27, so padded(30)
// holds three letters; a smaller size than 27 would wrap the unsigned subtraction.
std::string padded(size_t bytes)
{
    const std::string head = "{\"cmd\": \"type\", \"text\": \"";
    const std::string tail = "\"}";
    return head + std::string(bytes - head.size() - tail.size(), 'a') + tail;
}

} // namespace

TEST(RequestLineTest, DepthAndLengthAreBoundedAtTheirLimits)
{
    struct Case {
        const char* what;
        std::string line;
        bool accepted;
    };
    // The object counts as a level, so kMaxDepth - 1 arrays reach the limit exactly and kMaxDepth
    // arrays pass it by one.
    const Case cases[] = {
        {"nested to the limit", nested(RequestLine::kMaxDepth - 1), true},
        {"one level past it", nested(RequestLine::kMaxDepth), false},
        {"a thousand levels past it", nested(1001), false},
        {"as long as allowed", padded(RequestLine::kMaxBytes), true},
        {"one byte longer", padded(RequestLine::kMaxBytes + 1), false},
        {"not an object", "[1]", false},
        {"trailing garbage", "{} {}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json::Value request;
        std::string error;
        EXPECT_EQ(RequestLine::parse(c.line, request, error), c.accepted) << error;
        if (c.accepted)
            EXPECT_TRUE(request.isObject());
        else
            EXPECT_FALSE(error.empty());
    }
}

TEST(LineBufferTest, SplitsLinesFromPiecesOfAnySize)
{
    // Covers a CRLF ending, an empty line, which still counts as a line, and a tail without a
    // newline. Pieces of 1 byte part the CR from its LF, while 64 delivers all 22 bytes at once.
    const std::string stream = "{\"a\":1}\r\n\n{\"b\":2}\nrest";
    for (size_t piece : {1u, 2u, 5u, 64u}) {
        SCOPED_TRACE(piece);
        LineBuffer buffer(100);
        for (size_t at = 0; at < stream.size(); at += piece)
            buffer.append(std::string_view(stream).substr(at, piece));
        EXPECT_EQ(buffer.takeLine(), "{\"a\":1}");
        EXPECT_EQ(buffer.takeLine(), "");
        EXPECT_EQ(buffer.takeLine(), "{\"b\":2}");
        // The tail is not a line until its newline comes; takeRest() hands it out once and then
        // has nothing.
        EXPECT_EQ(buffer.takeLine(), std::nullopt);
        EXPECT_EQ(buffer.takeRest(), "rest");
        EXPECT_EQ(buffer.takeRest(), std::nullopt);
    }
}

TEST(LineBufferTest, AnOverlongLineKeepsOneByteMoreThanTheLimitAndTheNextLineIsWhole)
{
    // With a limit of 8, the first line fits whole. Of the second, nine bytes stay and the roughly
    // four million that follow are dropped, so memory stays bounded while the extra byte still
    // shows that the line was too long.
    LineBuffer buffer(8);
    buffer.append("12345678\n");  // at the limit
    buffer.append("123456789"); // past it, in pieces and never ending for a while
    for (int i = 0; i < 1000; ++i)
        buffer.append(std::string(4096, 'x'));
    buffer.append("\nnext\n");
    EXPECT_EQ(buffer.takeLine(), "12345678");
    EXPECT_EQ(buffer.takeLine(), "123456789");
    EXPECT_EQ(buffer.takeLine(), "next");
    EXPECT_EQ(buffer.takeLine(), std::nullopt);
}

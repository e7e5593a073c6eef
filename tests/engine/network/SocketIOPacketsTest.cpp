/*
 * Checks the text helpers for socket.io packets with fixed strings in and exact results out:
 * quoting a payload and wrapping it as an event for sending, then splitting a received event and
 * reading the open packet. Outgoing text becomes one JSON string, while an incoming argument comes
 * back as the raw JSON it was written in, so only the event name is decoded. Unusable input gives
 * an empty optional.
 */
#include "engine/network/SocketIOPackets.h"

#include <gtest/gtest.h>

using namespace engine::sio;

TEST(SocketIOPackets, QuotesPayloadsAsOneJsonString)
{
    // The NUL case passes its length of 9 because a plain literal would end at the NUL. Invalid
    // UTF-8 becomes one U+FFFD per byte: the cut "\xed\x95" gives two, the encoded surrogate
    // three.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "\"\""},
        {"안녕하세요", "\"안녕하세요\""},
        {"{\"n\":\"홍길동\",\"s\":10}\n", "\"{\\\"n\\\":\\\"홍길동\\\",\\\"s\\\":10}\\n\""},
        {"back\\slash / tab\t cr\r", "\"back\\\\slash / tab\\t cr\\r\""},
        {std::string("nul\0bell\a", 9), "\"nul\\u0000bell\\u0007\""},
        {"bad \xff byte, cut \xed\x95", "\"bad \xEF\xBF\xBD byte, cut \xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"surrogate \xed\xa0\x80", "\"surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"emoji \xf0\x9f\x98\x80", "\"emoji \xf0\x9f\x98\x80\""},
    };
    for (const auto& [text, quoted] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(jsonQuote(text), quoted);
    }
    EXPECT_EQ(encodeEvent("wrM", "안녕 \"친구\""), "42[\"wrM\",\"안녕 \\\"친구\\\"\"]");
}

TEST(SocketIOPackets, EventsHandOverTheRawTextOfTheirFirstArgument)
{
    struct Case {
        std::string text;
        std::optional<std::pair<std::string, std::string>> event;
    };
    // An ack id such as 17 and the root namespace "/," are skipped, but "/admin," is refused. A
    // missing argument gives empty text, not nullopt.
    const std::vector<Case> cases = {
        {R"(["wrJ",{"n":"홍길동","c":2}])", std::pair{"wrJ", R"({"n":"홍길동","c":2})"}},
        {R"(["wrM","철수 : \"안녕\" ]}{"])", std::pair{"wrM", R"("철수 : \"안녕\" ]}{")"}},
        {R"(["gE"])", std::pair{"gE", ""}},
        {R"(["N",{"a":[1,{"b":"]"}]},"second"])", std::pair{"N", R"({"a":[1,{"b":"]"}]})"}},
        {R"(["c", 12 ])", std::pair{"c", "12"}},
        {R"(17["withAck",true])", std::pair{"withAck", "true"}},
        {R"(/,["slashComma",null])", std::pair{"slashComma", "null"}},
        {R"(["\uD55C\uAE00"])", std::pair{"한글", ""}},
        {R"(/admin,["other",1])", std::nullopt},
        {R"(["unclosed",{"a":1)", std::nullopt},
        {R"([12,"name not a string"])", std::nullopt},
        {R"({"not":"an array"})", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        const auto event = parseEvent(text);
        // Must be an ASSERT: the body below dereferences `expected` after testing only `event`.
        ASSERT_EQ(event.has_value(), expected.has_value());
        if (event) {
            EXPECT_EQ(event->name, expected->first);
            EXPECT_EQ(event->firstArgument, expected->second);
        }
    }
}

TEST(SocketIOPackets, OpenPacketGivesThePingWindow)
{
    const auto open =
        parseOpen(R"({"sid":"abc","upgrades":[],"pingInterval":300,"pingTimeout":200,"maxPayload":1000000})");
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ(open->sid, "abc");
    EXPECT_EQ(open->pingIntervalMs, 300);
    EXPECT_EQ(open->pingTimeoutMs, 200);

    // A value of the wrong type or below zero falls back to its default instead of failing the
    // packet; only the sid is required.
    const auto defaults = parseOpen(R"({"sid":"abc","pingInterval":"soon","pingTimeout":-5})");
    ASSERT_TRUE(defaults.has_value());
    EXPECT_EQ(defaults->pingIntervalMs, 25000);
    EXPECT_EQ(defaults->pingTimeoutMs, 20000);

    EXPECT_FALSE(parseOpen("not json").has_value());
    EXPECT_FALSE(parseOpen(R"({"pingInterval":1})").has_value());
    // Nesting past the JSON reader's limit is refused, not thrown at the socket's worker.
    EXPECT_FALSE(parseOpen(std::string(1001, '[') + std::string(1001, ']')).has_value());
    EXPECT_FALSE(parseOpen("{\"sid\":" + std::string(5000, '[')).has_value());
}

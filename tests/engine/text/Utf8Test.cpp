/*
 * Checks that decodeUtf8 turns valid text into code points and each invalid byte into one
 * replacement character, and that toValidUtf8 and isValidUtf8 agree with it on the same inputs.
 */
#include "engine/text/Utf8.h"

#include <gtest/gtest.h>

using engine::decodeUtf8;
using engine::kReplacementCharacter;

TEST(Utf8, DecodesHangulAndAscii)
{
    // Eight bytes become three characters: one byte, then three, then four.
    EXPECT_EQ(decodeUtf8("A가\xF0\x9F\x98\x80"), (std::u32string{U'A', U'가', U'\U0001F600'}));
}

TEST(Utf8, InvalidBytesBecomeOneReplacementEach)
{
    constexpr char32_t R = kReplacementCharacter;
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string expected;
    };
    // In the cut-short case EA announces three bytes but only two are there, and each gets its own
    // replacement. EA and b are separate literals because b is a hex digit and would extend the
    // escape.
    const Case cases[] = {
        {"stray continuation", "a\x80z", {U'a', R, U'z'}},
        {"sequence cut short at the end", "a\xEA\xB0", {U'a', R, R}},
        {"lead followed by ASCII",
         "\xEA"
         "b",
         {R, U'b'}},
        {"overlong slash", "\xC0\xAF", {R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"invalid lead byte",
         "\xFF"
         "x",
         {R, U'x'}},
        {"embedded zero", std::string("a\0b", 3), {U'a', U'\0', U'b'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeUtf8(c.bytes), c.expected);
        // Repairing replaces the same bytes, and its result decodes the same.
        const std::string repaired = engine::toValidUtf8(c.bytes);
        EXPECT_EQ(decodeUtf8(repaired), c.expected);
        EXPECT_EQ(engine::toValidUtf8(repaired), repaired);
        // Only the embedded zero case is valid as it stands, so only there must repair change
        // nothing.
        EXPECT_EQ(engine::isValidUtf8(c.bytes), repaired == c.bytes);
        EXPECT_TRUE(engine::isValidUtf8(repaired));
    }
    const std::string valid = "A가\xF0\x9F\x98\x80";
    EXPECT_EQ(engine::toValidUtf8(valid), valid);
    EXPECT_TRUE(engine::isValidUtf8(valid));
}

// Text across JNI: the game's UTF-8 and Java's UTF-16, for the whole of Unicode.

#include "platform/android/JniStrings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JniStringsTest, EveryPlaneCrossesBothWaysUnchanged)
{
    const std::string texts[] = {
        "",
        "plain ascii",
        "닉네임",                                       // Hangul syllables
        "\xF0\x9F\x8E\x89 party",                       // U+1F389, outside the Basic Multilingual Plane
        "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",             // U+10000 and U+10FFFF, the ends of the planes above
        std::string("a\0b", 3),                          // a NUL stays a NUL, not modified UTF-8's two bytes
        "\xEF\xBF\xBF\xC2\x80\xDF\xBF\xE0\xA0\x80",     // the edges of the two- and three-byte forms
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(JniStrings::utf16ToUtf8(JniStrings::utf8ToUtf16(text)), text);
    }
    EXPECT_EQ(JniStrings::utf8ToUtf16("\xF0\x9F\x8E\x89"), std::u16string(u"\xD83C\xDF89")) << "a surrogate pair";
}

TEST(JniStringsTest, BrokenInputBecomesReplacementCharacters)
{
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case fromUtf8[] = {
        {"\xFF", u"\xFFFD"},                 // never a UTF-8 byte
        {"\xC3", u"\xFFFD"},                 // cut short at the end
        {"\xC3(", u"\xFFFD("},               // a lead byte without its continuation
        {"\xC0\xAF", u"\xFFFD\xFFFD"},       // an overlong slash
        {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"}, // a surrogate written as UTF-8
        {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"}, // past U+10FFFF
    };
    for (const Case& c : fromUtf8)
        EXPECT_EQ(JniStrings::utf8ToUtf16(c.utf8), c.utf16);

    EXPECT_EQ(JniStrings::utf16ToUtf8(u"\xD83C"), "\xEF\xBF\xBD") << "a lone high surrogate";
    EXPECT_EQ(JniStrings::utf16ToUtf8(u"\xDF89x"), "\xEF\xBF\xBDx") << "a lone low surrogate";
}

} // namespace

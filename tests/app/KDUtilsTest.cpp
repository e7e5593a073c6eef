/*
 * Checks the KDUtils helpers for text, numbers, time, random values and geometry by their return
 * values. The table tests loop over inputs with expected results, and SCOPED_TRACE names the row
 * that failed. The tests can run in any order: the one that fills the autorelease pool drains it,
 * and the singleton test releases its instance.
 */
#include "app/KDUtils.h"

#include "engine/base/AutoreleasePool.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// The helper works on text and counts characters, not digits: "1234567" is cut into 567, 234 and
// 1. A comma is set only where something stands to its left, so "100" stays whole, while "-123"
// has four characters and gets one after the sign.
TEST(KDUtilsTest, ToCommaGroupsThreeCharactersFromTheRight)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"7", "7"},
        {"100", "100"},
        {"1000", "1,000"},
        {"12345", "12,345"},
        {"123456", "123,456"},
        {"1234567", "1,234,567"},
        // The sign is a character like any other.
        {"-123", "-,123"},
        {"-1234", "-1,234"},
    };
    for (const auto& [digits, expected] : cases) {
        SCOPED_TRACE(digits);
        EXPECT_EQ(KDUtils::toComma(digits), expected);
    }
}

TEST(KDUtilsTest, NumbersToTextAndBack)
{
    EXPECT_EQ(KDUtils::to_string(0), "0");
    EXPECT_EQ(KDUtils::to_string(-42), "-42");
    EXPECT_EQ(KDUtils::to_string(INT_MIN), "-2147483648");
    // This value does not fit in 32 bits, so it needs the 64-bit overload.
    EXPECT_EQ(KDUtils::to_string(int64_t{9000000000}), "9000000000");

    // Leading blanks and a sign are accepted, and reading stops at the first character that is no
    // digit. Values out of range are clamped to the int limits. Text without a leading number
    // gives 0, so a caller can't tell it from a real "0".
    const std::vector<std::pair<std::string, int>> cases = {
        {"42", 42},
        {"  -7 coins", -7},
        {"+15", 15},
        {"300w", 300},
        {"", 0},
        {"coins 5", 0},
        {"-", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"99999999999999999999", INT_MAX},
        {"-99999999999999999999", INT_MIN},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(KDUtils::to_int(text), expected);
    }
}

TEST(KDUtilsTest, GetCommaToBMFontWonUsesTheAbsoluteValue)
{
    EXPECT_EQ(KDUtils::getCommaToBMFontWon(0), "0w");
    EXPECT_EQ(KDUtils::getCommaToBMFontWon(950), "950w");
    EXPECT_EQ(KDUtils::getCommaToBMFontWon(-1234), "1,234w");
    // The absolute value is one more than INT_MAX, so the sign has to be dropped in a wider type
    // than int.
    EXPECT_EQ(KDUtils::getCommaToBMFontWon(INT_MIN), "2,147,483,648w");
}

TEST(KDUtilsTest, StringLengthCountsHangulAsOneCharacter)
{
    // Hangul syllables take three bytes each in UTF-8, so "가나a" is seven bytes but three
    // characters.
    const std::vector<std::pair<std::string, int>> cases = {
        {"", 0},
        {"abc", 3},
        {"가나a", 3},
        {"사과", 2},
        {"a 가", 3},
        // A cut-off syllable still counts once and never reads past the end.
        {"\xea\xb0", 1},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(KDUtils::stringLength(text), expected);
    }
}

TEST(KDUtilsTest, SplitDropsEmptyParts)
{
    using Parts = std::vector<std::string>;
    struct Case {
        std::string text;
        // A set of single characters, not one string: " ," cuts at a blank as well as at a comma.
        // With no separators the text stays one part.
        std::string separators;
        Parts parts;
    };
    const std::vector<Case> cases = {
        {"a,,b,", ",", {"a", "b"}},
        {",a", ",", {"a"}},
        {"", ",", {}},
        {",,,", ",", {}},
        {"abc", ",", {"abc"}},
        {"a b,c", " ,", {"a", "b", "c"}},
        {"사과|배|", "|", {"사과", "배"}},
        {"abc", "", {"abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.separators);
        EXPECT_EQ(KDUtils::Split(c.text, c.separators), c.parts);

        // The shared form cuts alike and holds its own reference on each part.
        const engine::RefVector<engine::RefString> shared = KDUtils::SplitShared(c.text, c.separators);
        // Stops the test on a size mismatch, before the loop could index past either list.
        ASSERT_EQ(shared.size(), c.parts.size());
        for (size_t i = 0; i < shared.size(); ++i) {
            EXPECT_EQ(shared.at(i)->getString(), c.parts[i]);
            EXPECT_EQ(shared.at(i)->referenceCount(), 2u); // the list's and the pool's
        }
    }
    // Drained only after the loop, because the expected count of 2 includes the pool's reference.
    engine::AutoreleasePool::current().drain();
}

TEST(KDUtilsTest, ReplaceAllDoesNotRescanItsReplacement)
{
    struct Case {
        std::string text, search, replacement, expected;
    };
    // The search goes on behind each replacement; rescanning "a" to "aa" would never end. Matches
    // don't overlap, so "aaaa" holds two "aa". An empty search text changes nothing.
    const std::vector<Case> cases = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"aaaa", "aa", "b", "bb"},
        {"abcabc", "b", "", "acac"},
        {"x", "", "y", "x"},
        {"", "a", "b", ""},
        {"가나가", "가", "다", "다나다"},
        {"one two", "three", "4", "one two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.search);
        EXPECT_EQ(KDUtils::replaceAll(c.text, c.search, c.replacement), c.expected);
    }
}

TEST(KDUtilsTest, RoundingHalfUp)
{
    // Halves go up towards positive infinity, so -1.5 gives -1, where std::round would give -2.
    // The second value is the number of decimals: 1.25 with 1 becomes 12.5, then 13, then 1.3. A
    // negative one rounds left of the point, as 1234 with -2 gives 1200.
    const std::vector<std::tuple<double, int, double>> cases = {
        {1.5, 0, 2.0}, {-1.5, 0, -1.0}, {1.25, 1, 1.3}, {3.14159, 2, 3.14}, {1234.0, -2, 1200.0},
    };
    for (const auto& [x, digits, expected] : cases) {
        SCOPED_TRACE(x);
        EXPECT_DOUBLE_EQ(KDUtils::Rounding(x, digits), expected);
    }
}

TEST(KDUtilsTest, ClearTimeStringStopsAtSixtyMinutes)
{
    // Seconds keep at most two decimals: 1234 ms shows as 1.23. The cap takes effect from 61
    // minutes: 3659000 ms still shows 60 minutes 59 seconds, while 3660000 ms and more show 60
    // minutes 0 seconds.
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {0, "0분0초"},         {1234, "0분1.23초"},  {61500, "1분1.5초"},  {3600000, "60분0초"},
        {3659000, "60분59초"}, {3660000, "60분0초"}, {3690000, "60분0초"}, {86400000, "60분0초"},
    };
    for (const auto& [milliseconds, expected] : cases) {
        SCOPED_TRACE(milliseconds);
        EXPECT_EQ(KDUtils::clearTimeString(milliseconds), expected);
    }
}

TEST(KDUtilsTest, RandomNumbersStayInRange)
{
    // A single draw could be in range by luck, so each call is repeated.
    for (int i = 0; i < 200; ++i) {
        int r = KDUtils::getRandom(10);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 10);
        // The start comes first and the count second here, giving 5 to 7.
        r = KDUtils::getRandom(5, 3);
        EXPECT_GE(r, 5);
        EXPECT_LT(r, 8);
        EXPECT_GE(KDUtils::getRandom(0), 0);

        r = KDUtils::getArc4random(6);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 6);
        // The arguments are the other way round from getRandom: the count comes first and the
        // start second, giving 10 to 15.
        r = KDUtils::getArc4random(6, 10);
        EXPECT_GE(r, 10);
        EXPECT_LT(r, 16);
        // A count of zero must return and not divide by it.
        EXPECT_GE(KDUtils::getArc4random(0), 0);
        EXPECT_GE(KDUtils::getArc4random(0, 0), 0);

        int64_t wide = KDUtils::getArc4random(int64_t{1000000000000});
        EXPECT_GE(wide, 0);
        EXPECT_LT(wide, 1000000000000);
        EXPECT_GE(KDUtils::getArc4random(int64_t{0}), 0);
    }
}

TEST(KDUtilsTest, DistanceAndAngle)
{
    EXPECT_FLOAT_EQ(KDUtils::getDistance({0, 0}, {3, 4}), 5.0f);
    EXPECT_FLOAT_EQ(KDUtils::getDistance({-1, -1}, {-1, -1}), 0.0f);
    EXPECT_FLOAT_EQ(KDUtils::getAngle(0, 0, 1, 0), 0.0f);
    EXPECT_FLOAT_EQ(KDUtils::getAngle(0, 0, 0, 1), 90.0f);
    // From (1, 1) to (0, 1) points straight left, hence 180 and not -180.
    EXPECT_FLOAT_EQ(KDUtils::getAngle(1, 1, 0, 1), 180.0f);
    EXPECT_FLOAT_EQ(KDUtils::getAngle(0, 0, 0, -2), -90.0f);
}

TEST(KDUtilsTest, SingletonIsMadeOnFirstUseAndReleased)
{
    KDUtils* first = KDUtils::getInstance();
    EXPECT_EQ(KDUtils::getInstance(), first);
    KDUtils::releaseInstance();
    // Compared with null and not with first, because the allocator may hand out the same address
    // again.
    EXPECT_NE(KDUtils::getInstance(), nullptr);
    KDUtils::releaseInstance();
}

} // namespace

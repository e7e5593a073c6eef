/*
 * Formats and parses texts, draws random numbers and computes distances and angles. The text
 * helpers build on one another: the currency text goes through to_string and toComma, the clear
 * time through Rounding, and SplitShared wraps the parts that Split finds. The random draws come
 * from two sources, the C library generator, reseeded on each getRandom call, and the kernel's
 * generator behind getArc4random. Results that would leave the integer range are clamped in both
 * families.
 */
#include "app/KDUtils.h"

#include <sys/random.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <numbers>

namespace {

KDUtils* s_instance = nullptr;

// Fills `value` from the kernel's generator; falls back to the C library
// generator should the kernel refuse, so a draw never fails.
template <typename T>
T strongRandom()
{
    T value = 0;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&value);
    size_t filled = 0;
    while (filled < sizeof value) {
        // getrandom may deliver fewer bytes than asked for, so the loop continues from where the
        // last call stopped. Bytes still missing after a refusal come from std::rand below.
        ssize_t got = getrandom(bytes + filled, sizeof value - filled, 0);
        if (got <= 0)
            break;
        filled += static_cast<size_t>(got);
    }
    for (; filled < sizeof value; ++filled)
        bytes[filled] = static_cast<unsigned char>(std::rand());
    return value;
}

int absoluteInt(int64_t value)
{
    if (value < 0)
        value = -value;
    // The 64-bit parameter lets INT_MIN be negated: it becomes 2147483648, one past INT_MAX, and
    // is clamped.
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// The seed is shared by the whole process, so each call also restarts the sequence for other users
// of std::rand, the fallback in strongRandom included.
int reseededRand()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return std::rand();
}

} // namespace

KDUtils* KDUtils::getInstance()
{
    if (!s_instance)
        s_instance = new KDUtils();
    return s_instance;
}

// Pointers obtained earlier dangle after this; the next getInstance() creates a new object.
void KDUtils::releaseInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

std::string KDUtils::toComma(const std::string& digits)
{
    if (digits.size() <= 3)
        return digits;
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    // The first group takes the remainder, so the rest splits evenly into threes: 7 digits give
    // groups of 1, 3 and 3. A remainder of 0 becomes 3, or "123456" would start with a comma.
    size_t firstGroup = digits.size() % 3;
    if (firstGroup == 0)
        firstGroup = 3;
    out.append(digits, 0, firstGroup);
    for (size_t i = firstGroup; i < digits.size(); i += 3) {
        out.push_back(',');
        out.append(digits, i, 3);
    }
    return out;
}

std::string KDUtils::to_string(int value)
{
    return std::to_string(value);
}

std::string KDUtils::to_string(int64_t value)
{
    return std::to_string(value);
}

int KDUtils::to_int(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate as a negative number so that INT_MIN fits.
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 - (text[i] - '0');
        // Clamping after each digit keeps the next multiplication by 10 far from overflow, however
        // long the text. One below INT_MIN is enough to remember the excess: it ends as INT_MIN,
        // or as INT_MAX once negated.
        if (value < static_cast<int64_t>(INT_MIN) - 1)
            value = static_cast<int64_t>(INT_MIN) - 1;
    }
    if (!negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

int KDUtils::stringLength(const std::string& text)
{
    int count = 0;
    for (size_t i = 0; i < text.size(); ++count)
        i += static_cast<unsigned char>(text[i]) < 0x80 ? 1 : 3;
    return count;
}

std::vector<std::string> KDUtils::Split(const std::string& text, const std::string& separators)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // Without a further separator, end becomes the text's size and start moves one past it, which
    // ends the loop. "a,,b" yields "a" and "b", as the empty range between the commas is skipped.
    while (start <= text.size()) {
        size_t end = text.find_first_of(separators, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

engine::RefVector<engine::RefString> KDUtils::SplitShared(const std::string& text, const std::string& separators)
{
    engine::RefVector<engine::RefString> parts;
    for (std::string& part : Split(text, separators))
        parts.pushBack(engine::RefString::create(std::move(part)));
    return parts;
}

double KDUtils::Rounding(double x, int digits)
{
    double scale = std::pow(10.0, digits);
    // Halves go up, also below zero: with 0 digits, 2.5 gives 3 and -2.5 gives -2.
    return std::floor(x * scale + 0.5) / scale;
}

std::string KDUtils::clearTimeString(int64_t milliseconds)
{
    float seconds = static_cast<float>(milliseconds) / 1000.0f;
    int minutes = static_cast<int>(seconds / 60.0f);
    double secondsPart = Rounding(std::fmod(seconds, 60.0f), 2);
    // The cap starts at 61 whole minutes, so 3659000 ms still shows 60 minutes and 59 seconds,
    // while 3660000 ms drops back to 60 and 0.
    if (minutes >= 61) {
        minutes = 60;
        secondsPart = 0;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%d분%g초", minutes, secondsPart);
    return text;
}

std::string KDUtils::getCommaToBMFontWon(int value)
{
    // Widened before the sign change, since INT_MIN has no positive int. -1234567 ends as
    // "1,234,567w".
    int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
    return toComma(to_string(magnitude)) + "w";
}

std::string KDUtils::replaceAll(const std::string& text, const std::string& search, const std::string& replacement)
{
    // An empty search would match at start without moving it on, and the loop below would never
    // end.
    if (search.empty())
        return text;
    std::string out;
    size_t start = 0;
    // The search resumes behind each match in the source text, so replacing "aa" by "b" in "aaa"
    // gives "ba".
    for (size_t found; (found = text.find(search, start)) != std::string::npos; start = found + search.size()) {
        out.append(text, start, found - start);
        out.append(replacement);
    }
    out.append(text, start, std::string::npos);
    return out;
}

int KDUtils::getRandom(int n)
{
    int r = reseededRand();
    // r is never negative, so a negative n gives the same range as its magnitude; testing for 0
    // avoids a division by zero.
    return n == 0 ? r : r % n;
}

int KDUtils::getRandom(int base, int n)
{
    int r = reseededRand();
    // Summed in 64 bits, so a large base saturates at the int limits instead of overflowing.
    int64_t value = static_cast<int64_t>(base) + (n == 0 ? r : r % n);
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

int KDUtils::getArc4random(int n)
{
    uint32_t r = strongRandom<uint32_t>();
    if (n != 0)
        r %= static_cast<uint32_t>(n);
    // With n at 0 the full 32 bits are read as signed: 0xFFFFFFFF is -1 and returns 1.
    return absoluteInt(static_cast<int32_t>(r));
}

int KDUtils::getArc4random(int n, int base)
{
    uint32_t r = strongRandom<uint32_t>();
    if (n != 0)
        r %= static_cast<uint32_t>(n);
    // The base is added before the sign is dropped: n = 10 and base = -20 give 11 to 20.
    return absoluteInt(static_cast<int64_t>(static_cast<int32_t>(r)) + base);
}

int64_t KDUtils::getArc4random(int64_t n)
{
    uint64_t r = strongRandom<uint64_t>();
    if (n != 0)
        r %= static_cast<uint64_t>(n);
    int64_t value = static_cast<int64_t>(r);
    // The smallest 64-bit value has no positive counterpart, so it is mapped to the largest
    // instead of being negated.
    if (value == std::numeric_limits<int64_t>::min())
        return std::numeric_limits<int64_t>::max();
    return value < 0 ? -value : value;
}

float KDUtils::getDistance(const engine::Vec2& a, const engine::Vec2& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

float KDUtils::getAngle(float x1, float y1, float x2, float y2)
{
    // atan2 copes with a vertical direction, where a plain quotient would divide by zero: from (0,
    // 0) to (0, 5) it gives 90. Results lie between -180 and 180.
    return static_cast<float>(std::atan2(y2 - y1, x2 - x1) * 180.0 / std::numbers::pi);
}

/*
 * Converts text between UTF-8 and Java's UTF-16 by decoding to code points and encoding them
 * again. toJava and toUtf8 add the JNI calls around the two pure conversions. Malformed input
 * never stops a conversion: it yields U+FFFD and decoding goes on.
 */
#include "platform/android/JniStrings.h"

#include "engine/text/Utf8.h"

namespace JniStrings {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point starting at `i`, moving `i` past it; a broken or overlong
// sequence takes one byte and gives U+FFFD.
char32_t nextCodePoint(const std::string& s, size_t& i)
{
    // Plain char may be signed, which would turn bytes from 0x80 up into negative numbers.
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(s[at]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    char32_t c = 0;
    // The smallest code point that needs this length; anything below it is overlong. C0 80 decodes
    // to 0, under 0x80, so each of its two bytes becomes U+FFFD.
    char32_t least = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    // A sequence cut off by the end of the string must not be read past it.
    if (i + length > s.size()) {
        ++i;
        return kReplacement;
    }
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += length;
    return c;
}

} // namespace

std::u16string utf8ToUtf16(const std::string& utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t c = nextCodePoint(utf8, i);
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600 after the subtraction: the top ten bits give D83D, the low ten
            // DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string utf16ToUtf8(const std::u16string& utf16)
{
    std::string out;
    // Three bytes per unit is the most needed, as a surrogate pair takes four for two units.
    out.reserve(utf16.size() * 3);
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00
            && utf16[i + 1] <= 0xDFFF) {
            engine::appendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            // The low surrogate was used up with the high one.
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            engine::appendUtf8(out, kReplacement);
        } else {
            engine::appendUtf8(out, unit);
        }
    }
    return out;
}

jstring toJava(JNIEnv* env, const std::string& utf8)
{
    const std::u16string utf16 = utf8ToUtf16(utf8);
    static_assert(sizeof(jchar) == sizeof(char16_t));
    // The length is passed explicitly, so a NUL inside the text does not end it.
    return env->NewString(reinterpret_cast<const jchar*>(utf16.data()), static_cast<jsize>(utf16.size()));
}

std::string toUtf8(JNIEnv* env, jstring text)
{
    if (!text)
        return {};
    const jsize length = env->GetStringLength(text);
    std::u16string utf16(static_cast<size_t>(length), u'\0');
    // Copies into our own buffer, so there is nothing to release afterwards.
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(utf16.data()));
    return utf16ToUtf8(utf16);
}

} // namespace JniStrings

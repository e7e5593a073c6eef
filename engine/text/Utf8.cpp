/*
 * Converts between UTF-8 and code points and repairs ill-formed input. Decoding and validating
 * both rely on the strict check in sequenceAt and both move on by a single byte after a failure,
 * which is why decodeUtf8 and toValidUtf8 replace exactly the same bytes. Encoding goes the other
 * way and checks nothing.
 */
#include "engine/text/Utf8.h"

namespace engine {

namespace {

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed sequence at bytes[i] (and its value), or 0.
size_t sequenceAt(const unsigned char* bytes, size_t size, size_t i, char32_t& decoded)
{
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
        decoded = lead;
        return 1;
    }
    // Stays 0 for a lead that is a continuation byte or 0xF8 and above, which the test below turns
    // into a failure.
    size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    }
    if (length == 0 || i + length > size)
        return 0;
    // Each continuation byte adds six bits: EA B0 80 gives 0xA, then 0x2B0, then 0xAC00.
    for (size_t k = 1; k < length; ++k) {
        if (!isContinuation(bytes[i + k]))
            return 0;
        value = (value << 6) | (bytes[i + k] & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 would decode to 0, which is below 0x80. `decoded`
    // is written only on success.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    decoded = value;
    return length;
}

// The first byte at or after `from` that does not start a well-formed
// sequence, or `size` when every sequence there is well formed.
size_t firstIllFormed(const unsigned char* bytes, size_t size, size_t from)
{
    size_t i = from;
    while (i < size) {
        // ASCII and three-byte sequences (every Hangul syllable) are checked
        // here; only the rest goes through the decoder.
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // Missing this shortcut does not condemn the bytes; they fall through to sequenceAt, which
        // decides. Both must accept the same three-byte values.
        if ((lead & 0xF0) == 0xE0 && i + 2 < size && isContinuation(bytes[i + 1]) && isContinuation(bytes[i + 2])) {
            const char32_t value =
                (char32_t(lead & 0x0F) << 12) | (char32_t(bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F);
            if (value >= 0x800 && (value < 0xD800 || value > 0xDFFF)) {
                i += 3;
                continue;
            }
        }
        char32_t value = 0;
        const size_t length = sequenceAt(bytes, size, i, value);
        if (!length)
            return i;
        i += length;
    }
    return size;
}

} // namespace

// U+20AC falls in the three-byte range and comes out as E2 82 AC. A surrogate would be encoded
// just the same.
void appendUtf8(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::u32string decodeUtf8(const std::string& utf8)
{
    std::u32string out;
    // Every byte yields at most one code point, so the buffer never has to grow.
    out.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t size = utf8.size();
    size_t i = 0;
    while (i < size) {
        char32_t value = 0;
        const size_t length = sequenceAt(bytes, size, i, value);
        out.push_back(length ? value : kReplacementCharacter);
        // Only one byte is skipped after a failure, so E2 82 cut short at the end gives two
        // replacement characters.
        i += length ? length : 1;
    }
    return out;
}

bool isValidUtf8(std::string_view text)
{
    return firstIllFormed(reinterpret_cast<const unsigned char*>(text.data()), text.size(), 0) == text.size();
}

std::string toValidUtf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t bad = firstIllFormed(bytes, size, 0);
    if (bad == size)
        return std::string(text);
    std::string out;
    // A replacement puts three bytes in place of one, so this is exact for one bad byte; with
    // more, the string grows.
    out.reserve(size + 2);
    size_t keptFrom = 0;
    // On each round the bytes from keptFrom up to bad are well formed and not yet copied, and all
    // before keptFrom is already in `out`.
    while (bad < size) {
        out.append(text.substr(keptFrom, bad - keptFrom));
        out.append("\xEF\xBF\xBD"); // U+FFFD
        keptFrom = bad + 1;
        bad = firstIllFormed(bytes, size, keptFrom);
    }
    // The tail after the last bad byte; when that byte ended the text, keptFrom equals the size
    // and this adds nothing.
    out.append(text.substr(keptFrom));
    return out;
}

} // namespace engine

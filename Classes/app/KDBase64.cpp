/*
 * Converts between bytes and Base64 text, three bytes to four characters. The string forms size a
 * buffer with encodedSize or decodedCapacity and leave the work to the pointer forms, which do not
 * check the size of out. Encoding a std::string keeps its zero bytes, but the decoded string is
 * cut at the first one, so binary data needs the buffer form of Base64Decode.
 */
#include "app/KDBase64.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

KDBase64* s_instance = nullptr;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Six-bit value of an alphabet character, -1 for anything else.
int sextetOf(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

KDBase64* KDBase64::getInstance()
{
    if (!s_instance)
        s_instance = new KDBase64();
    return s_instance;
}

void KDBase64::releaseInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

std::string KDBase64::Base64Encode(const char* text)
{
    if (!text)
        return {};
    return Base64Encode(std::string(text));
}

std::string KDBase64::Base64Encode(const std::string& bytes)
{
    std::string out(encodedSize(bytes.size()), '\0');
    Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out.data());
    // encodedSize(0) is 1, so there is a character to remove even for empty input.
    out.pop_back(); // the terminating zero
    return out;
}

void KDBase64::Base64Encode(const unsigned char* bytes, size_t length, char* out)
{
    if (!out)
        return;
    size_t i = 0;
    // Three bytes form a 24-bit group that is cut into four 6-bit indexes from the top: "Man" is
    // 0x4D616E, giving 19, 22, 5 and 46, or "TWFu".
    for (; i + 3 <= length; i += 3) {
        unsigned group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        *out++ = kAlphabet[(group >> 18) & 63];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = kAlphabet[(group >> 6) & 63];
        *out++ = kAlphabet[group & 63];
    }
    size_t rest = length - i;
    // One byte left over fills 8 of 12 bits and the rest stay zero: "M" becomes "TQ==". Two bytes
    // fill 16 of 18 bits: "Ma" becomes "TWE=".
    if (rest == 1) {
        unsigned group = bytes[i] << 16;
        *out++ = kAlphabet[(group >> 18) & 63];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = '=';
        *out++ = '=';
    } else if (rest == 2) {
        unsigned group = (bytes[i] << 16) | (bytes[i + 1] << 8);
        *out++ = kAlphabet[(group >> 18) & 63];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = kAlphabet[(group >> 6) & 63];
        *out++ = '=';
    }
    *out = '\0';
}

std::string KDBase64::Base64Decode(const char* text)
{
    if (!text)
        return {};
    size_t length = std::strlen(text);
    std::vector<unsigned char> bytes(decodedCapacity(length));
    size_t written = Base64Decode(text, length, bytes.data());
    // The text form ends at the first zero byte, as a C string would.
    const void* zero = std::memchr(bytes.data(), 0, written);
    if (zero)
        written = static_cast<const unsigned char*>(zero) - bytes.data();
    return std::string(reinterpret_cast<const char*>(bytes.data()), written);
}

size_t KDBase64::Base64Decode(const char* input, size_t length, unsigned char* out)
{
    if (!out)
        return 0;
    size_t written = 0;
    unsigned bits = 0;
    int pending = 0;
    bool sawPadding = false;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(input[i]);
        if (c == '=') {
            sawPadding = true;
            break;
        }
        int sextet = sextetOf(c);
        // Skipped characters do not count towards pending, so line breaks inside a group do not
        // disturb it.
        if (sextet < 0)
            continue;
        bits = (bits << 6) | static_cast<unsigned>(sextet);
        // Four characters make 24 bits; each cast keeps just the low byte of its shift.
        if (++pending == 4) {
            out[written++] = static_cast<unsigned char>(bits >> 16);
            out[written++] = static_cast<unsigned char>(bits >> 8);
            out[written++] = static_cast<unsigned char>(bits);
            bits = 0;
            pending = 0;
        }
    }

    // Without padding, 1 to 3 dangling characters are dropped quietly.
    bool error = false;
    if (sawPadding) {
        if (pending == 1) {
            std::fputs("base64Decode: encoding incomplete: at least 2 bits missing\n", stderr);
            error = true;
        } else if (pending == 2) {
            // Two characters carry 12 bits, the low 4 being filler: "TQ==" gives 19 and 16, so
            // 1232, and 1232 >> 4 is 77, "M".
            out[written++] = static_cast<unsigned char>(bits >> 4);
        } else if (pending == 3) {
            // Three characters carry 18 bits, the low 2 being filler: "TWE=" gives 79236, which
            // yields 77 from the first shift and 97 from the low byte of the second, "Ma".
            out[written++] = static_cast<unsigned char>(bits >> 10);
            out[written++] = static_cast<unsigned char>(bits >> 2);
        }
    }
    if (error) {
        std::fputs("Base64Utils: error decoding\n", stdout);
        std::fflush(stdout);
    }
    return written;
}

#pragma once

#include <cstddef>
#include <string>

// Base64 with the standard alphabet and "=" padding, no line breaks. The server
// calls encode their request values with it; replies are never Base64.
//
// The coder holds no state; the singleton exists so that every caller reaches it
// the same way: `KDBase64::getInstance()->Base64Encode(memberId)`.
class KDBase64 {
public:
    static KDBase64* getInstance();
    static void releaseInstance();

    // The bytes of `text` up to its terminating zero; a null text encodes as "".
    std::string Base64Encode(const char* text);
    std::string Base64Encode(const std::string& bytes);
    // Writes the encoding of `length` bytes and a terminating zero into `out`,
    // which must hold encodedSize(length) bytes. Does nothing when out is null.
    void Base64Encode(const unsigned char* bytes, size_t length, char* out);

    // Decodes leniently (see the buffer form) and returns the bytes up to the
    // first zero byte.
    std::string Base64Decode(const char* text);
    // Lenient decoding: stops at the first "=", skips characters outside the
    // alphabet and drops 1 to 3 dangling characters at the end of the input.
    // A lone character before "=" is an error, reported on the console; the
    // bytes decoded so far are still returned. `out` must hold
    // decodedCapacity(length) bytes. Returns the number of bytes written, 0
    // when out is null.
    size_t Base64Decode(const char* input, size_t length, unsigned char* out);

    // Bytes an encoding of `length` bytes needs, with its terminating zero.
    static constexpr size_t encodedSize(size_t length) { return (length + 2) / 3 * 4 + 1; }
    // Upper bound of the bytes that decoding `length` characters writes.
    static constexpr size_t decodedCapacity(size_t length) { return length / 4 * 3 + 2; }

private:
    KDBase64() = default;
};

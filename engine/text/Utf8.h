#pragma once

#include <string>
#include <string_view>

namespace engine {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes UTF-8. Text comes from players and servers, so every byte that does
// not start a well-formed sequence (stray continuation bytes, overlong forms,
// surrogates, values past U+10FFFF, a sequence cut short) becomes one
// replacement character and decoding goes on with the next byte.
std::u32string decodeUtf8(const std::string& utf8);

// `text` as well-formed UTF-8: what decodeUtf8 would replace becomes U+FFFD,
// everything else is kept byte for byte. Outside text is passed through this
// before it is stored, shown or written back out.
std::string toValidUtf8(std::string_view text);
// Whether toValidUtf8 would keep `text` as it is.
bool isValidUtf8(std::string_view text);
// Appends one code point, at most U+10FFFF, in UTF-8. Whether it is a
// character (not a surrogate) is the caller's to know.
void appendUtf8(std::string& out, char32_t codePoint);

} // namespace engine

#pragma once

#include <string>

namespace engine {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes UTF-8. Text comes from players and servers, so every byte that does
// not start a well-formed sequence (stray continuation bytes, overlong forms,
// surrogates, values past U+10FFFF, a sequence cut short) becomes one
// replacement character and decoding goes on with the next byte.
std::u32string decodeUtf8(const std::string& utf8);

} // namespace engine

#include "engine/text/Utf8.h"

namespace engine {

namespace {

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

std::u32string decodeUtf8(const std::string& utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t size = utf8.size();
    size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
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
        bool wellFormed = length > 0 && i + length <= size;
        for (size_t k = 1; wellFormed && k < length; ++k) {
            if (!isContinuation(bytes[i + k]))
                wellFormed = false;
            else
                value = (value << 6) | (bytes[i + k] & 0x3F);
        }
        if (wellFormed && (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)))
            wellFormed = false;
        if (!wellFormed) {
            out.push_back(kReplacementCharacter);
            ++i;
            continue;
        }
        out.push_back(value);
        i += length;
    }
    return out;
}

} // namespace engine

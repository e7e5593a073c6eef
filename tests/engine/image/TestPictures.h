#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testpictures {

// Straight-alpha RGBA bytes of a w x h picture with a pattern that compresses badly.
std::vector<unsigned char> noisyRgba(int width, int height);
// A baseline JPEG of a w x h grey gradient, made with libjpeg.
std::vector<unsigned char> jpegOf(int width, int height);
// A PNG chunk (length, type, data, CRC).
std::vector<unsigned char> pngChunk(const char type[4], const std::vector<unsigned char>& data);
// A PNG file of only a header declaring width x height and IEND: the size a hostile file can claim.
std::vector<unsigned char> pngHeaderOnly(uint32_t width, uint32_t height);

} // namespace testpictures

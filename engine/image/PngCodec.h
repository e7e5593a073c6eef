#pragma once

#include "engine/image/Image.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine::png {

bool hasSignature(const unsigned char* data, size_t size);
// Pictures of more than `maxPixels` pixels (at most Image::kMaxPixels) fail.
std::optional<Image> decode(const unsigned char* data, size_t size, int64_t maxPixels = Image::kMaxPixels);
// Straight-alpha RGBA PNG of a premultiplied image; empty on failure.
std::vector<unsigned char> encode(const Image& image);

} // namespace engine::png

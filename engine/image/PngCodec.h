#pragma once

#include "engine/image/Image.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace engine::png {

bool hasSignature(const unsigned char* data, size_t size);
std::optional<Image> decode(const unsigned char* data, size_t size);
// Straight-alpha RGBA PNG of a premultiplied image; empty on failure.
std::vector<unsigned char> encode(const Image& image);

} // namespace engine::png

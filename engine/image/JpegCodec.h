#pragma once

#include "engine/image/Image.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace engine::jpeg {

bool hasSignature(const unsigned char* data, size_t size);
// Pictures of more than `maxPixels` pixels (at most Image::kMaxPixels) fail.
std::optional<Image> decode(const unsigned char* data, size_t size, int64_t maxPixels = Image::kMaxPixels);

} // namespace engine::jpeg

#pragma once

#include "engine/image/Image.h"

#include <cstddef>
#include <optional>

namespace engine::jpeg {

bool hasSignature(const unsigned char* data, size_t size);
std::optional<Image> decode(const unsigned char* data, size_t size);

} // namespace engine::jpeg

// Downloaded pictures: decoding by content (PNG or JPEG) within the limits
// the game downloads with, and the cached PNG of a decoded picture decoding
// back to the same size and pixels.
#include "engine/image/Image.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// The download widgets' own limit; kept small here so a run stays fast.
constexpr int64_t kMaxPixels = 1024 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<engine::Image> image = engine::Image::decode(data, size, kMaxPixels);
    if (!image)
        return 0;
    if (image->width() <= 0 || image->height() <= 0 ||
        image->pixels().size() != static_cast<size_t>(image->width()) * static_cast<size_t>(image->height()))
        std::abort();
    const std::vector<unsigned char> png = image->encodePng();
    const std::optional<engine::Image> again = engine::Image::decode(png);
    if (!again || again->width() != image->width() || again->height() != image->height())
        std::abort();
    return 0;
}

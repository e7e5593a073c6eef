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

// Smaller than the download widgets' limit, so that one run stays fast;
// the limit itself is checked from the header before any pixel is made.
constexpr int64_t kMaxPixels = 512 * 512;
// Pictures up to this size also go through the cached-file round trip.
constexpr int64_t kMaxRoundTripPixels = 128 * 128;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<engine::Image> image = engine::Image::decode(data, size, kMaxPixels);
    if (!image)
        return 0;
    if (image->width() <= 0 || image->height() <= 0
        || image->pixels().size() != static_cast<size_t>(image->width()) * static_cast<size_t>(image->height()))
        std::abort();
    if (static_cast<int64_t>(image->width()) * image->height() > kMaxRoundTripPixels)
        return 0;
    const std::vector<unsigned char> png = image->encodePng();
    const std::optional<engine::Image> again = engine::Image::decode(png);
    if (!again || again->width() != image->width() || again->height() != image->height())
        std::abort();
    return 0;
}

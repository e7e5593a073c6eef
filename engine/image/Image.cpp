/*
 * Picks the PNG or JPEG codec by a picture's leading bytes and passes the work on to it. Loading
 * from a file goes through the same decoding as bytes in memory. Writing goes through PNG only.
 */
#include "engine/image/Image.h"

#include "engine/base/FileUtils.h"
#include "engine/image/JpegCodec.h"
#include "engine/image/PngCodec.h"

#include <cassert>

namespace engine {

Image::Image(int width, int height, std::vector<uint32_t> pixels)
    : m_width(width)
    , m_height(height)
    , m_pixels(std::move(pixels))
{
    // The codecs fill rows by `width * height`, so the pixel vector must match exactly: 3 by 2
    // needs 6 words.
    assert(width >= 0 && height >= 0 && m_pixels.size() == static_cast<size_t>(width) * height);
}

ImageFormat Image::detectFormat(const unsigned char* data, size_t size)
{
    // Checked here because the signature tests read the bytes.
    if (data == nullptr)
        return ImageFormat::Unknown;
    if (png::hasSignature(data, size))
        return ImageFormat::Png;
    if (jpeg::hasSignature(data, size))
        return ImageFormat::Jpeg;
    return ImageFormat::Unknown;
}

std::optional<Image> Image::decode(const unsigned char* data, size_t size, int64_t maxPixels)
{
    switch (detectFormat(data, size)) {
    case ImageFormat::Png:
        return png::decode(data, size, maxPixels);
    case ImageFormat::Jpeg:
        return jpeg::decode(data, size, maxPixels);
    case ImageFormat::Unknown:
        break;
    }
    return std::nullopt;
}

std::optional<Image> Image::fromFile(const std::string& path)
{
    const auto data = FileUtils::getInstance().getDataFromFile(path);
    if (!data)
        return std::nullopt;
    return decode(*data);
}

std::vector<unsigned char> Image::encodePng() const
{
    return png::encode(*this);
}

bool Image::savePng(const std::string& fullPath) const
{
    const std::vector<unsigned char> bytes = encodePng();
    // An empty result means encoding failed, so nothing is written and a file already there stays
    // as it was.
    return !bytes.empty() && FileUtils::getInstance().writeDataToFileAtomically(fullPath, bytes.data(), bytes.size());
}

} // namespace engine

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class ImageFormat { Unknown, Png, Jpeg };

// A decoded picture: RGBA8 with premultiplied alpha, rows from top to bottom.
// Each pixel is one 32-bit word whose bytes in memory are R, G, B, A.
//
// Pictures may come from the network, so decoding treats every input as
// hostile: the format is told by content (never by file name), and empty,
// truncated, corrupt or oversized input gives std::nullopt.
class Image {
public:
    // The largest picture we decode. A hostile header can declare any size;
    // this bounds what one decode may allocate (64 MiB of pixels).
    static constexpr int kMaxSide = 8192;
    static constexpr int64_t kMaxPixels = 4096 * 4096;

    Image() = default;
    Image(int width, int height, std::vector<uint32_t> pixels);

    static ImageFormat detectFormat(const unsigned char* data, size_t size);
    // A picture of more than `maxPixels` pixels fails; the limit never
    // goes above kMaxPixels.
    static std::optional<Image> decode(const unsigned char* data, size_t size, int64_t maxPixels = kMaxPixels);
    static std::optional<Image> decode(const std::vector<unsigned char>& data)
    {
        return decode(data.data(), data.size());
    }
    // `path` is resolved through FileUtils (asset root, then writable path).
    static std::optional<Image> fromFile(const std::string& path);

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<uint32_t>& pixels() const { return m_pixels; }
    std::vector<uint32_t>& pixels() { return m_pixels; }

    // Writes an RGBA PNG, un-premultiplying on the way out, atomically.
    bool savePng(const std::string& fullPath) const;
    // The same PNG as bytes in memory; empty on failure.
    std::vector<unsigned char> encodePng() const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_pixels;
};

} // namespace engine

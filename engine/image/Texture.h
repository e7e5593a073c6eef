#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Image;

// Pixels a sprite draws from: RGBA8, premultiplied alpha, rows from top to
// bottom, one 32-bit word per pixel (bytes R, G, B, A in memory). Texture
// rectangles are in pixels with the origin at the top left, as in the file.
class Texture : public Ref {
public:
    // Autoreleased, like every `create`.
    static Texture* create(Image image, const std::string& path = {});
    static Texture* create(int width, int height, std::vector<uint32_t> pixels, const std::string& path = {});
    // Not autoreleased: the caller owns the one reference and releases it.
    // For pictures that live only while something is drawn, also outside a frame.
    static Texture* createOwned(int width, int height, std::vector<uint32_t> pixels, const std::string& path = {});

    int pixelsWide() const { return m_width; }
    int pixelsHigh() const { return m_height; }
    Size contentSize() const { return Size(static_cast<float>(m_width), static_cast<float>(m_height)); }
    // The resolved file path, or empty for a texture made in memory.
    const std::string& path() const { return m_path; }

    const uint32_t* pixels() const { return m_pixels.data(); }
    size_t byteSize() const { return m_pixels.size() * sizeof(uint32_t); }
    uint32_t pixelAt(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    // True when every pixel has alpha 255, which lets the renderer copy instead of blend.
    bool isOpaque() const { return m_opaque; }

private:
    friend class TextureCache; // keeps its textures without going through the autorelease pool
    Texture(int width, int height, std::vector<uint32_t> pixels, std::string path);

    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_pixels;
    std::string m_path;
    bool m_opaque = false;
};

} // namespace engine

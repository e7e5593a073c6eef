/*
 * Builds textures from pixel buffers that are handed on by move at each step, so the constructor
 * takes over the buffer and works out opacity once, up front.
 */
#include "engine/image/Texture.h"

#include "engine/image/Image.h"

#include <algorithm>
#include <cassert>

namespace engine {

Texture::Texture(int width, int height, std::vector<uint32_t> pixels, std::string path)
    : m_width(width)
    , m_height(height)
    , m_pixels(std::move(pixels))
    , m_path(std::move(path))
{
    assert(width >= 0 && height >= 0 && m_pixels.size() == static_cast<size_t>(width) * height);
    // Alpha is the top byte of the word, so 0xff102030 counts as opaque and 0x80102030 does not; a
    // picture without pixels counts as opaque too.
    m_opaque = std::all_of(m_pixels.begin(), m_pixels.end(), [](uint32_t p) { return (p >> 24) == 0xff; });
}

Texture* Texture::create(Image image, const std::string& path)
{
    const int width = image.width(), height = image.height();
    return create(width, height, std::move(image.pixels()), path);
}

Texture* Texture::create(int width, int height, std::vector<uint32_t> pixels, const std::string& path)
{
    Texture* texture = createOwned(width, height, std::move(pixels), path);
    texture->autorelease();
    return texture;
}

Texture* Texture::createOwned(int width, int height, std::vector<uint32_t> pixels, const std::string& path)
{
    return new Texture(width, height, std::move(pixels), path);
}

} // namespace engine

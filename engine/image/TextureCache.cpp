#include "engine/image/TextureCache.h"

#include "engine/base/FileUtils.h"
#include "engine/image/Image.h"
#include "engine/image/Texture.h"

namespace engine {

TextureCache& TextureCache::getInstance()
{
    static TextureCache instance;
    return instance;
}

TextureCache::~TextureCache()
{
    removeAllTextures();
}

Texture* TextureCache::addImage(const std::string& path)
{
    if (path.empty())
        return nullptr;
    const std::string fullPath = FileUtils::getInstance().fullPathForFilename(path);
    if (const auto cached = m_textures.find(fullPath); cached != m_textures.end())
        return cached->second;
    std::optional<Image> image = Image::fromFile(fullPath);
    if (!image)
        return nullptr;
    const int width = image->width(), height = image->height();
    auto* texture = new Texture(width, height, std::move(image->pixels()), fullPath);
    m_textures.emplace(fullPath, texture);
    return texture;
}

Texture* TextureCache::addImage(const std::string& path, Image image)
{
    const std::string fullPath = FileUtils::getInstance().fullPathForFilename(path);
    removeTextureForPath(fullPath);
    const int width = image.width(), height = image.height();
    auto* texture = new Texture(width, height, std::move(image.pixels()), fullPath);
    m_textures.emplace(fullPath, texture);
    return texture;
}

Texture* TextureCache::textureForPath(const std::string& path) const
{
    const auto found = m_textures.find(FileUtils::getInstance().fullPathForFilename(path));
    return found == m_textures.end() ? nullptr : found->second;
}

void TextureCache::removeUnusedTextures()
{
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second->referenceCount() == 1) {
            it->second->release();
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures()
{
    // Sprites that still show a texture keep it alive through their own reference.
    for (auto& entry : m_textures)
        entry.second->release();
    m_textures.clear();
}

void TextureCache::removeTextureForPath(const std::string& path)
{
    const auto found = m_textures.find(FileUtils::getInstance().fullPathForFilename(path));
    if (found == m_textures.end())
        return;
    found->second->release();
    m_textures.erase(found);
}

} // namespace engine

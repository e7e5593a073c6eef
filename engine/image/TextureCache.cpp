/*
 * Loads a picture once per resolved path and hands out the same texture until it is dropped. The
 * reference a new texture starts with becomes the cache's own, and `erase` gives it back. The map
 * and the byte count change only in `insert` and `erase`, which keeps them in step.
 */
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
    // A failed load is not remembered, so the next call tries the file again.
    if (!image)
        return nullptr;
    const int width = image->width(), height = image->height();
    auto* texture = new Texture(width, height, std::move(image->pixels()), fullPath);
    insert(fullPath, texture);
    return texture;
}

Texture* TextureCache::addImage(const std::string& path, Image image)
{
    const std::string fullPath = FileUtils::getInstance().fullPathForFilename(path);
    // Must come first: `emplace` leaves an existing key alone, so the new texture would be counted
    // but not stored.
    removeTextureForPath(fullPath);
    const int width = image.width(), height = image.height();
    auto* texture = new Texture(width, height, std::move(image.pixels()), fullPath);
    insert(fullPath, texture);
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
        // A count of 1 is the cache's own reference. The iterator steps on before its old entry is
        // erased.
        if (it->second->referenceCount() == 1)
            erase(it++);
        else
            ++it;
    }
}

void TextureCache::trimToBudget()
{
    // With the default 25165824 bytes, six 720 x 1280 pictures (22118400) stay; a seventh
    // (25804800) makes every unused one go.
    if (m_bytesHeld > m_memoryBudgetBytes)
        removeUnusedTextures();
}

void TextureCache::removeAllTextures()
{
    // Sprites that still show a texture keep it alive through their own reference.
    while (!m_textures.empty())
        erase(m_textures.begin());
}

void TextureCache::removeTextureForPath(const std::string& path)
{
    const auto found = m_textures.find(FileUtils::getInstance().fullPathForFilename(path));
    if (found == m_textures.end())
        return;
    erase(found);
}

void TextureCache::insert(const std::string& fullPath, Texture* texture)
{
    m_textures.emplace(fullPath, texture);
    m_bytesHeld += texture->byteSize();
}

void TextureCache::erase(std::map<std::string, Texture*>::iterator entry)
{
    // The size is read before the release, which may destroy the texture.
    m_bytesHeld -= entry->second->byteSize();
    entry->second->release();
    m_textures.erase(entry);
}

} // namespace engine

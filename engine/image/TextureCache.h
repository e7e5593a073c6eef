#pragma once

#include <map>
#include <string>

namespace engine {

class Image;
class Texture;

// Textures by resolved file path. The cache holds one reference on each; a
// sprite that shows a texture holds another. Used only on the engine thread.
class TextureCache {
public:
    static TextureCache& getInstance();

    TextureCache() = default;
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    ~TextureCache();

    // `path` is relative to the asset root (through FileUtils) or absolute.
    // Null when the file is missing or is not a picture we can decode. The
    // result is owned by the cache: retain it to keep it past a trim.
    Texture* addImage(const std::string& path);
    // Puts a picture decoded elsewhere under `path` (a full path), replacing
    // what the cache held for it, so the file is not decoded a second time.
    // Sprites that show the old texture keep it. Owned by the cache.
    Texture* addImage(const std::string& path, Image image);
    // The cached texture for `path`, without loading; null when absent.
    Texture* textureForPath(const std::string& path) const;

    // Drops the textures only the cache still holds; a scene change calls this.
    void removeUnusedTextures();
    void removeAllTextures();
    // Forgets one picture, e.g. a downloaded file that was replaced on disk.
    void removeTextureForPath(const std::string& path);

    size_t textureCount() const { return m_textures.size(); }

private:
    std::map<std::string, Texture*> m_textures; // each retained once by the cache
};

} // namespace engine

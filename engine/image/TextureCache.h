#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace engine {

class Image;
class Texture;

// Textures by resolved file path. The cache holds one reference on each; a
// sprite that shows a texture holds another. Used only on the engine thread.
//
// Decoded pictures are the largest thing the game keeps, so the cache lets go
// of the ones nothing shows: the director trims it after every scene change,
// and at the end of any frame in which the pixels it holds exceed the memory
// budget (a popup's pictures stay cached while there is room, for the next
// time it opens).
class TextureCache {
public:
    // Room for the pictures of a scene and its popups (a 720 x 1280 picture is
    // 3.5 MiB) without keeping every screen's pictures for the whole run.
    static constexpr size_t kDefaultMemoryBudgetBytes = 24u << 20;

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

    // Drops the textures only the cache holds when the pixels it holds
    // exceed the budget; the director calls this at the end of a frame.
    void trimToBudget();
    void setMemoryBudget(size_t bytes) { m_memoryBudgetBytes = bytes; }
    size_t memoryBudget() const { return m_memoryBudgetBytes; }
    // The pixel bytes of every texture the cache holds, shown or not.
    size_t bytesHeld() const { return m_bytesHeld; }

    size_t textureCount() const { return m_textures.size(); }

private:
    void insert(const std::string& fullPath, Texture* texture);
    void erase(std::map<std::string, Texture*>::iterator entry);

    std::map<std::string, Texture*> m_textures; // each retained once by the cache
    size_t m_bytesHeld = 0;
    size_t m_memoryBudgetBytes = kDefaultMemoryBudgetBytes;
};

} // namespace engine

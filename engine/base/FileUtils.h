#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Where the game's files live: the asset root (images/, sounds/, fonts/, read
// only) and the writable path (stored settings, downloaded pictures). Paths
// the game names are relative to the asset root unless they are absolute.
class FileUtils {
public:
    static FileUtils& getInstance();

    void setAssetRoot(const std::string& directory);
    const std::string& assetRoot() const { return m_assetRoot; }

    // Always ends with "/". Created on demand.
    void setWritablePath(const std::string& directory);
    const std::string& getWritablePath() const { return m_writablePath; }

    // An absolute path stays as it is; a relative one is looked up under the
    // asset root, then under the writable path. A file found nowhere gives
    // the asset-root path, so an error message names where it was expected.
    std::string fullPathForFilename(const std::string& path) const;

    bool isFileExist(const std::string& path) const;
    std::optional<std::vector<unsigned char>> getDataFromFile(const std::string& path) const;
    std::optional<std::string> getStringFromFile(const std::string& path) const;

    // Writes the whole file under a temporary name, flushes it to disk and
    // renames it over `fullPath`: a crash leaves the old file or the new one,
    // never a broken one.
    bool writeDataToFileAtomically(const std::string& fullPath, const void* data, size_t size) const;

    bool createDirectories(const std::string& fullPath) const;

private:
    std::string m_assetRoot;
    std::string m_writablePath;
};

} // namespace engine

/*
 * Turns a font name into the path of a regular file, or an empty string, testing the disk on each
 * call and keeping only the platform's list in one static object.
 */
#include "engine/text/FontRegistry.h"

#include "engine/base/FileUtils.h"

#include <filesystem>

namespace engine {

namespace {

struct SystemFaces {
    std::string systemFont;
    std::vector<FontRegistry::SystemFace> faces;
};

SystemFaces& systemFaces()
{
    static SystemFaces faces;
    return faces;
}

bool isFile(const std::string& path)
{
    // With an error_code, a path that cannot be examined counts as absent instead of throwing.
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

} // namespace

// Replaces the whole list; a name GlyphCache has already looked up keeps its face.
void FontRegistry::setSystemFaces(std::string systemFont, std::vector<SystemFace> faces)
{
    systemFaces() = SystemFaces{std::move(systemFont), std::move(faces)};
}

std::string FontRegistry::resolve(const std::string& fontName)
{
    const SystemFaces& system = systemFaces();
    if (!fontName.empty()) {
        std::string shipped = FileUtils::getInstance().fullPathForFilename(fontName);
        if (isFile(shipped))
            return shipped;
        for (const SystemFace& face : system.faces) {
            if (fontName == face.fontName && isFile(face.path))
                return face.path;
        }
    }
    return isFile(system.systemFont) ? system.systemFont : std::string();
}

} // namespace engine

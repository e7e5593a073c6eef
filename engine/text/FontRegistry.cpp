#include "engine/text/FontRegistry.h"

#include "engine/base/FileUtils.h"

#include <filesystem>

namespace engine {

namespace {

struct FallbackFace {
    const char* fontName;
    const char* systemFile;
};

// Rounded and bold faces stand in for the display fonts, the plain Gothic for
// the system font; each game name gets a face of its own so screens keep their
// contrast between titles and body text.
constexpr FallbackFace kFallbacks[] = {
    {"fonts/BMJUA_ttf.ttf", "NanumSquareRoundB.ttf"},
    {"fonts/BM-HANNA.ttf", "NanumGothicBold.ttf"},
    {"fonts/TmonMonsori.ttf", "NanumSquareB.ttf"},
};
constexpr const char* kSystemFont = "NanumGothic.ttf";

bool isFile(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

} // namespace

std::string FontRegistry::systemFontDirectory()
{
    return "/usr/share/fonts/truetype/nanum/";
}

std::string FontRegistry::resolve(const std::string& fontName)
{
    if (!fontName.empty()) {
        const std::string shipped = FileUtils::getInstance().fullPathForFilename(fontName);
        if (isFile(shipped))
            return shipped;
        for (const FallbackFace& fallback : kFallbacks) {
            if (fontName == fallback.fontName) {
                const std::string system = systemFontDirectory() + fallback.systemFile;
                if (isFile(system))
                    return system;
            }
        }
    }
    const std::string system = systemFontDirectory() + kSystemFont;
    return isFile(system) ? system : std::string();
}

} // namespace engine

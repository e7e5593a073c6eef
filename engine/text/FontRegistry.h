#pragma once

#include <string>
#include <vector>

namespace engine {

// Where the game's font names are found. A named file under the asset root
// wins; otherwise the platform's face for that name, and for any other name
// (also the empty one, the system font) the platform's system font. The
// platform says which faces it has once at start-up (`setSystemFaces`).
class FontRegistry {
public:
    struct SystemFace {
        std::string fontName; // as the game names it: "fonts/BM-HANNA.ttf"
        std::string path;     // the file that stands in for it
    };

    static void setSystemFaces(std::string systemFont, std::vector<SystemFace> faces);
    // The font file to open for `fontName`; empty when not even the system font exists.
    static std::string resolve(const std::string& fontName);
};

} // namespace engine

#pragma once

#include <string>

namespace engine {

// Where the game's font names are found. The game names three display fonts
// ("fonts/BMJUA_ttf.ttf", "fonts/BM-HANNA.ttf", "fonts/TmonMonsori.ttf") and
// the system font (an empty name). A named file under the asset root wins;
// otherwise each name has a Korean face of the system's Nanum family, and any
// other name gets the system font.
class FontRegistry {
public:
    static std::string systemFontDirectory();
    // The font file to open for `fontName`; empty when not even the system font exists.
    static std::string resolve(const std::string& fontName);
};

} // namespace engine

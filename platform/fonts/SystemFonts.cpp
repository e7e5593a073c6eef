#include "platform/fonts/SystemFonts.h"

#include "engine/text/FontRegistry.h"

namespace {

// Debian's fonts-nanum.
constexpr const char* kNanumDirectory = "/usr/share/fonts/truetype/nanum/";

std::string nanum(const char* file)
{
    return std::string(kNanumDirectory) + file;
}

} // namespace

void installSystemFonts()
{
    // Rounded and bold faces stand in for the display fonts, the plain Gothic
    // for the system font; each game name gets a face of its own so screens
    // keep their contrast between titles and body text.
    engine::FontRegistry::setSystemFaces(nanum("NanumGothic.ttf"),
                                         {
                                             {"fonts/BMJUA_ttf.ttf", nanum("NanumSquareRoundB.ttf")},
                                             {"fonts/BM-HANNA.ttf", nanum("NanumGothicBold.ttf")},
                                             {"fonts/TmonMonsori.ttf", nanum("NanumSquareB.ttf")},
                                         });
}

/*
 * Checks which font file FontRegistry::resolve picks, first with no game fonts on disk and then
 * with one put in place. The fixture points the shared FileUtils at a temporary asset root for
 * each test and gives the previous root back afterwards.
 */
#include "engine/base/FileUtils.h"
#include "engine/text/FontRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

using engine::FileUtils;
using engine::FontRegistry;

namespace {

const char* const kGameFonts[] = {"fonts/BMJUA_ttf.ttf", "fonts/BM-HANNA.ttf", "fonts/TmonMonsori.ttf"};

class FontRegistryTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_previousRoot = FileUtils::getInstance().assetRoot();
        // The process id keeps test processes running at the same time out of each other's folder.
        m_root = std::filesystem::temp_directory_path() / ("bl_fonts_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_root / "fonts");
        FileUtils::getInstance().setAssetRoot(m_root.string());
    }
    void TearDown() override
    {
        FileUtils::getInstance().setAssetRoot(m_previousRoot);
        std::filesystem::remove_all(m_root);
    }

    std::filesystem::path m_root;
    std::string m_previousRoot;
};

} // namespace

TEST_F(FontRegistryTest, GameFontsFallBackToDistinctSystemFaces)
{
    const std::string system = FontRegistry::resolve("");
    ASSERT_FALSE(system.empty()) << "fonts-nanum is not installed";
    // Starting with the default face makes a game font that falls back to it fail too: three names
    // must give four different paths in all.
    std::set<std::string> seen{system};
    for (const char* name : kGameFonts) {
        SCOPED_TRACE(name);
        const std::string path = FontRegistry::resolve(name);
        EXPECT_TRUE(std::filesystem::is_regular_file(path));
        EXPECT_TRUE(seen.insert(path).second) << "two game fonts share " << path;
    }
    EXPECT_EQ(FontRegistry::resolve("fonts/NoSuchFont.ttf"), system);
}

TEST_F(FontRegistryTest, FontShippedInTheAssetRootWins)
{
    const auto shipped = m_root / "fonts/BM-HANNA.ttf";
    // The copy has the same content as the system font, so only the returned path shows which one
    // won.
    std::filesystem::copy_file(FontRegistry::resolve(""), shipped);
    EXPECT_EQ(FontRegistry::resolve("fonts/BM-HANNA.ttf"), shipped.string());
}

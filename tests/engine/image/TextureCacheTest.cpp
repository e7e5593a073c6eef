/*
 * Loads small pictures through a TextureCache and checks which textures it shares, keeps and lets
 * go. The fixture writes the files into a temp directory and points the global FileUtils asset
 * root there, so relative paths resolve to them. Holding is expressed through reference counts: a
 * texture that a test has retained must survive both kinds of trimming, while one known only to
 * the cache may go.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/image/Image.h"
#include "engine/image/Texture.h"
#include "engine/image/TextureCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace engine;

namespace {

class TextureCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's
        // directories.
        m_root = std::filesystem::temp_directory_path() / ("bl_texcache_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_root / "images");
        // The asset root belongs to a shared instance, so it is saved here and put back in
        // TearDown; otherwise later tests would look in a deleted directory.
        m_previousRoot = FileUtils::getInstance().assetRoot();
        FileUtils::getInstance().setAssetRoot(m_root.string());
        Image(2, 3, std::vector<uint32_t>(6, 0xff0000ffu)).savePng((m_root / "images/red.png").string());
        Image(1, 1, std::vector<uint32_t>(1, 0xff00ff00u)).savePng((m_root / "images/green.png").string());
        std::ofstream(m_root / "images/broken.png") << "not a picture";
    }

    void TearDown() override
    {
        // The cache gives up its references first, then the drain releases what the test left in
        // the autorelease pool, before the next test starts.
        m_cache.removeAllTextures();
        AutoreleasePool::current().drain();
        FileUtils::getInstance().setAssetRoot(m_previousRoot);
        std::filesystem::remove_all(m_root);
    }

    std::filesystem::path m_root;
    std::string m_previousRoot;
    TextureCache m_cache;
};

} // namespace

TEST_F(TextureCacheTest, LoadsOnceByResolvedPath)
{
    Texture* relative = m_cache.addImage("images/red.png");
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(relative->pixelsWide(), 2);
    EXPECT_EQ(relative->pixelsHigh(), 3);
    EXPECT_TRUE(relative->isOpaque());
    EXPECT_EQ(relative->path(), (m_root / "images/red.png").string());
    // The absolute spelling of the same file is the same texture.
    EXPECT_EQ(m_cache.addImage((m_root / "images/red.png").string()), relative);
    EXPECT_EQ(m_cache.textureCount(), 1u);
}

TEST_F(TextureCacheTest, MissingOrUndecodableFilesGiveNull)
{
    EXPECT_EQ(m_cache.addImage("images/absent.png"), nullptr);
    EXPECT_EQ(m_cache.addImage("images/broken.png"), nullptr);
    EXPECT_EQ(m_cache.addImage(""), nullptr);
    // Failed loads must leave no entry behind, not even an empty one.
    EXPECT_EQ(m_cache.textureCount(), 0u);
}

TEST_F(TextureCacheTest, TrimKeepsTexturesSomeoneStillHolds)
{
    Texture* red = m_cache.addImage("images/red.png");
    Texture* green = m_cache.addImage("images/green.png");
    ASSERT_TRUE(red && green);
    red->retain(); // as a sprite on the next scene would
    m_cache.removeUnusedTextures();
    EXPECT_EQ(m_cache.textureCount(), 1u);
    EXPECT_EQ(m_cache.textureForPath("images/red.png"), red);
    // From here green is looked up by path only. The cache has dropped it, so the old pointer must
    // not be followed.
    EXPECT_EQ(m_cache.textureForPath("images/green.png"), nullptr);

    // Clearing the cache leaves the held texture alive with its holder.
    m_cache.removeAllTextures();
    // The one reference left is the test's own, taken by the retain above.
    EXPECT_EQ(red->referenceCount(), 1u);
    EXPECT_EQ(red->pixelsWide(), 2);
    red->release();
}

TEST_F(TextureCacheTest, BudgetTrimCountsPixelBytesAndKeepsHeldTextures)
{
    Texture* red = m_cache.addImage("images/red.png");     // 2 x 3
    Texture* green = m_cache.addImage("images/green.png"); // 1 x 1
    ASSERT_TRUE(red && green);
    // Seven pixels at 4 bytes each make 28 bytes.
    EXPECT_EQ(m_cache.bytesHeld(), (6u + 1u) * 4);
    red->retain();

    m_cache.setMemoryBudget(m_cache.bytesHeld());
    m_cache.trimToBudget();
    EXPECT_EQ(m_cache.textureCount(), 2u) << "at the budget, nothing goes";

    // A budget of 27 is one byte short. Dropping green leaves 24, and red has to stay because the
    // test holds it.
    m_cache.setMemoryBudget(m_cache.bytesHeld() - 1);
    m_cache.trimToBudget();
    EXPECT_EQ(m_cache.textureCount(), 1u);
    EXPECT_EQ(m_cache.textureForPath("images/red.png"), red);
    EXPECT_EQ(m_cache.bytesHeld(), 6u * 4);

    // Replacing a picture counts the new pixels instead of the old ones.
    m_cache.addImage((m_root / "images/red.png").string(), Image(4, 4, std::vector<uint32_t>(16, 0xff0000ffu)));
    // The picture was loaded by its relative path and replaced by its absolute one, yet it counts
    // once: 16 * 4 = 64 bytes, without the old 24.
    EXPECT_EQ(m_cache.bytesHeld(), 16u * 4);
    m_cache.removeAllTextures();
    EXPECT_EQ(m_cache.bytesHeld(), 0u);
    // Balances the retain above, which kept this pointer valid through the replacement and the
    // clearing.
    red->release();
}

/*
 * Exercises file lookup and atomic writing on a real directory tree. Each test gets its own
 * temporary root with one asset in it and a FileUtils pointed at its assets and data directories;
 * TearDown deletes the whole tree.
 */
#include "engine/base/FileUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep tests running at the same time out of each other's files.
        m_root = std::filesystem::temp_directory_path()
            / ("bl-files-" + std::to_string(::getpid()) + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_root / "assets/images");
        std::ofstream(m_root / "assets/images/a.png") << "asset";
        m_files.setAssetRoot((m_root / "assets").string());
        m_files.setWritablePath((m_root / "data").string());
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    std::filesystem::path m_root;
    engine::FileUtils m_files;
};

TEST_F(FileUtilsTest, RelativePathsLookInAssetsThenWritablePath)
{
    // The trailing slash matters: the tests append bare file names to this path.
    EXPECT_EQ(m_files.getWritablePath().back(), '/');
    std::ofstream(m_files.getWritablePath() + "down.png") << "downloaded";
    EXPECT_EQ(m_files.getStringFromFile("images/a.png"), "asset");
    EXPECT_EQ(m_files.getStringFromFile("down.png"), "downloaded");
    EXPECT_FALSE(m_files.isFileExist("images/missing.png"));
    // An empty name gives no data at all, not an empty buffer.
    EXPECT_FALSE(m_files.getDataFromFile("").has_value());
}

TEST_F(FileUtilsTest, AtomicWriteReplacesWholeFileAndLeavesNoTemporary)
{
    const std::string path = m_files.getWritablePath() + "settings.json";
    ASSERT_TRUE(m_files.writeDataToFileAtomically(path, "old", 3));
    ASSERT_TRUE(m_files.writeDataToFileAtomically(path, "newer", 5));
    EXPECT_EQ(m_files.getStringFromFile(path), "newer");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    // Missing parent directories are not created; the write reports failure.
    EXPECT_FALSE(m_files.writeDataToFileAtomically(m_files.getWritablePath() + "no/such/dir/x", "x", 1));
}

} // namespace

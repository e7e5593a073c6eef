/*
 * Checks the settings store by writing values, flushing and reading the same path through a second
 * store, so that the answer comes from disk and not from memory. Other tests put prepared bytes at
 * the path first and look at what a new store makes of them. A broken or unreadable file is
 * expected to yield defaults, and a failed flush to keep both the values in memory and the old
 * file. Saving goes through a temporary beside the settings file, and destroying a store also
 * saves, so scopes and temporary objects in these tests decide when a write happens.
 */
#include "engine/services/UserDefault.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives each test its own directory, named after the process and the test, so that tests can run
// in parallel.
class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path()
            / ("bl-settings-" + std::to_string(::getpid()) + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed run leaves its directory behind and process ids are reused, so old contents are
        // cleared before the test starts.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // Only the name is set here. The file does not exist until a test writes or flushes it.
        m_path = (m_dir / engine::UserDefault::fileName()).string();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    void writeFile(const std::string& path, const std::string& bytes)
    {
        // The unnamed stream closes at the end of the statement, so the bytes can be read by the
        // next line. An existing file is replaced, and binary mode keeps the bytes as given.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string readFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration. A missing file gives an empty string.
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path m_dir;
    std::string m_path;
};

TEST_F(UserDefaultTest, ValuesSurviveFlushAndReloadIncludingKoreanKeysAndTexts)
{
    {
        engine::UserDefault settings(m_path);
        settings.setIntegerForKey("UDKey_MainPopup_CNT", 3);
        // The smallest int, written as a subtraction because 2147483648 alone does not fit in an
        // int.
        settings.setIntegerForKey("negative", -2147483647 - 1);
        settings.setStringForKey("UDKey_MainPopup_FirstPKName", "org.brightleaf.other");
        settings.setStringForKey("닉네임", "초성퀴즈 왕\n\"따옴표\"");
        settings.setStringForKey("empty", "");
        ASSERT_TRUE(settings.flush());
    }
    // The first store is already gone, so these values can only come from the file.
    engine::UserDefault reloaded(m_path);
    EXPECT_EQ(reloaded.getIntegerForKey("UDKey_MainPopup_CNT", 0), 3);
    EXPECT_EQ(reloaded.getIntegerForKey("negative", 0), -2147483647 - 1);
    EXPECT_EQ(reloaded.getStringForKey("UDKey_MainPopup_FirstPKName"), "org.brightleaf.other");
    EXPECT_EQ(reloaded.getStringForKey("닉네임"), "초성퀴즈 왕\n\"따옴표\"");
    // An empty text is a stored value, not a missing one, so the default below must not be used.
    EXPECT_TRUE(reloaded.hasKey("empty"));
    EXPECT_EQ(reloaded.getStringForKey("empty", "default"), "");
    // The file is readable UTF-8, not escapes: a developer can open it.
    EXPECT_NE(readFile(m_path).find("닉네임"), std::string::npos);
}

TEST_F(UserDefaultTest, MissingKeysAndValuesOfTheOtherKindGiveTheDefault)
{
    engine::UserDefault settings(m_path);
    settings.setIntegerForKey("count", 7);
    // Looks like a number but is stored as text, and the integer getter must not convert it.
    settings.setStringForKey("name", "42");
    EXPECT_EQ(settings.getIntegerForKey("absent", -1), -1);
    EXPECT_EQ(settings.getStringForKey("absent", "none"), "none");
    EXPECT_EQ(settings.getIntegerForKey("name", -1), -1);
    EXPECT_EQ(settings.getStringForKey("count", "none"), "none");

    // Setting a key replaces its kind as well as its value: the 7 is gone, so the integer getter
    // falls back to -1.
    settings.setStringForKey("count", "now a text");
    EXPECT_EQ(settings.getIntegerForKey("count", -1), -1);
    settings.deleteValueForKey("count");
    EXPECT_FALSE(settings.hasKey("count"));
    ASSERT_EQ(settings.allValues().size(), 1u);
    EXPECT_EQ(std::get<std::string>(settings.allValues().at("name")), "42");
}

TEST_F(UserDefaultTest, UnflushedValuesAreNotOnDiskUntilFlushed)
{
    engine::UserDefault settings(m_path);
    settings.setIntegerForKey("UDKey_MainPopup_REVIEW", 1);
    // Setting a value changes memory only and does not even create the file.
    EXPECT_FALSE(fs::exists(m_path));
    ASSERT_TRUE(settings.flush());
    // The first store still exists, but the second reads the file by itself, so it sees just what
    // was flushed.
    EXPECT_EQ(engine::UserDefault(m_path).getIntegerForKey("UDKey_MainPopup_REVIEW", 0), 1);
}

// A crash after the temporary was (partly) written but before the rename
// leaves the old file in place beside the temporary.
TEST_F(UserDefaultTest, CrashBetweenWriteAndRenameKeepsTheOldSettings)
{
    {
        engine::UserDefault settings(m_path);
        settings.setIntegerForKey("UDKey_MainPopup_CNT", 1);
        ASSERT_TRUE(settings.flush());
    }
    const std::string temporary = m_path + ".tmp";
    // One leftover is cut short and one is complete. Even the complete one must be ignored: the
    // main file says 1, so 1 is expected and not 2.
    for (const std::string& leftover :
         {std::string("{\"UDKey_MainPopup_CNT\": 2"), std::string("{\"UDKey_MainPopup_CNT\": 2}\n")}) {
        SCOPED_TRACE(leftover);
        writeFile(temporary, leftover);
        engine::UserDefault settings(m_path);
        EXPECT_EQ(settings.getIntegerForKey("UDKey_MainPopup_CNT", 0), 1);

        // The next flush completes normally over the leftover.
        settings.setIntegerForKey("UDKey_MainPopup_CNT", 5);
        ASSERT_TRUE(settings.flush());
        // The rename moves the temporary onto the settings file, so nothing remains under the old
        // name.
        EXPECT_FALSE(fs::exists(temporary));
        EXPECT_EQ(engine::UserDefault(m_path).getIntegerForKey("UDKey_MainPopup_CNT", 0), 5);

        // Puts the 1 back on disk, which the next leftover's check starts from.
        settings.setIntegerForKey("UDKey_MainPopup_CNT", 1);
        ASSERT_TRUE(settings.flush());
    }
}

TEST_F(UserDefaultTest, CrashBeforeTheFirstRenameGivesDefaults)
{
    writeFile(m_path + ".tmp", "{\"UDKey_MainPopup_CNT\": 2}");
    engine::UserDefault settings(m_path);
    // The leftover is valid and holds 2, but without a settings file the caller's default of 9
    // must come back.
    EXPECT_EQ(settings.getIntegerForKey("UDKey_MainPopup_CNT", 9), 9);
    EXPECT_TRUE(settings.allValues().empty());
}

TEST_F(UserDefaultTest, BrokenFileOnDiskGivesDefaultsAndIsReplacedByTheNextFlush)
{
    // A parser that calls itself for each bracket could run out of stack here, so the depth has to
    // be limited.
    const std::string deepNesting = std::string(100000, '[') + std::string(100000, ']');
    // A file is taken whole or not at all: the "trailing garbage" case has a readable 3 before the
    // stray x and still gives the default. The binary case passes its length, 11, because a plain
    // literal would end at the first zero byte.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"truncated", "{\"UDKey_MainPopup_CNT\": 3, \"UDKey_MainPopup_FirstPKName\": \"org.bri"},
        {"truncated inside a Hangul character", std::string("{\"name\": \"\xEC\xB4")},
        {"not an object", "[1, 2, 3]"},
        {"a bare number", "42"},
        {"trailing garbage", "{\"UDKey_MainPopup_CNT\": 3} x"},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11)},
        {"nesting past any stack", deepNesting},
    };
    for (const auto& broken : cases) {
        SCOPED_TRACE(broken.name);
        writeFile(m_path, broken.bytes);
        engine::UserDefault settings(m_path);
        // The default is -7, a value found in none of the files, so it cannot be mistaken for
        // something read.
        EXPECT_EQ(settings.getIntegerForKey("UDKey_MainPopup_CNT", -7), -7);
        EXPECT_EQ(settings.getStringForKey("UDKey_MainPopup_FirstPKName", "none"), "none");

        settings.setIntegerForKey("UDKey_MainPopup_CNT", 4);
        ASSERT_TRUE(settings.flush());
        EXPECT_EQ(engine::UserDefault(m_path).getIntegerForKey("UDKey_MainPopup_CNT", 0), 4);
    }
}

TEST_F(UserDefaultTest, AFileThatCannotBeReadGivesDefaultsWithoutEndingTheGame)
{
    fs::create_directories(m_path); // a directory where the file should be
    engine::UserDefault settings(m_path);
    EXPECT_EQ(settings.getIntegerForKey("UDKey_MainPopup_REVIEW", -1), -1);
    settings.setIntegerForKey("UDKey_MainPopup_REVIEW", 1);
    // A file cannot be renamed over a directory, so saving fails, and the value set above must
    // remain readable from memory.
    EXPECT_FALSE(settings.flush());
    EXPECT_EQ(settings.getIntegerForKey("UDKey_MainPopup_REVIEW", -1), 1);

    // A pipe with no writer: reading it would wait forever.
    const std::string pipe = (m_dir / "pipe.json").string();
    // The store must notice that this is not a regular file before it reads. If it did not, the
    // test would hang here rather than fail.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(engine::UserDefault(pipe).hasKey("UDKey_MainPopup_REVIEW"));
}

TEST_F(UserDefaultTest, FilesUpToTheSizeLimitAreReadAndLargerOnesAreNot)
{
    // A settings file padded with a long text to exactly `bytes` bytes.
    const auto fileOf = [](size_t bytes) {
        const std::string head = "{\"UDKey_MainPopup_CNT\": 3, \"pad\": \"";
        const std::string tail = "\"}\n";
        // Head and tail take 35 and 3 bytes, so a file of 100 bytes gets 62 letters of padding.
        // Sizes below 38 would wrap around, as size_t has no negative values.
        return head + std::string(bytes - head.size() - tail.size(), 'p') + tail;
    };
    constexpr size_t limit = engine::UserDefault::kMaxFileBytes;
    writeFile(m_path, fileOf(limit));
    // The limit is inclusive: exactly that many bytes are read, and one byte more gives the
    // default.
    EXPECT_EQ(engine::UserDefault(m_path).getIntegerForKey("UDKey_MainPopup_CNT", 0), 3);
    writeFile(m_path, fileOf(limit + 1));
    EXPECT_EQ(engine::UserDefault(m_path).getIntegerForKey("UDKey_MainPopup_CNT", 0), 0);

    // The store never writes a file it would refuse to read back.
    writeFile(m_path, R"({"UDKey_MainPopup_CNT": 2})");
    engine::UserDefault settings(m_path);
    // The text alone fills the limit, so with its key and quotes the file would be too large. The
    // flush must be refused before the old file is touched.
    settings.setStringForKey("pad", std::string(limit, 'p'));
    EXPECT_FALSE(settings.flush());
    EXPECT_EQ(readFile(m_path), R"({"UDKey_MainPopup_CNT": 2})");
}

TEST_F(UserDefaultTest, TextsThatAreNotUtf8AreStoredAsReplacementCharacters)
{
    // The UTF-8 bytes of U+FFFD, which stands in for each byte that cannot be decoded.
    const std::string replacement = "\xEF\xBF\xBD";
    // The literal is split before the b because b is a hex digit and would otherwise become part
    // of the \x80 escape.
    writeFile(m_path,
              "{\"fromDisk\": \"a\xFF\xC0\x80"
              "b\"}");
    {
        engine::UserDefault settings(m_path);
        // Three bad bytes give three replacements, and the good letters around them are kept.
        EXPECT_EQ(settings.getStringForKey("fromDisk"), "a" + replacement + replacement + replacement + "b");
        settings.setStringForKey("set", "\xED\xA0\x80\xEA\xB0\x80"); // a surrogate, then "가"
        // Replaced when set, not when saved, so memory and file agree. The three surrogate bytes
        // become three replacements and the valid character after them stays.
        EXPECT_EQ(settings.getStringForKey("set"), replacement + replacement + replacement + "\xEA\xB0\x80");
        ASSERT_TRUE(settings.flush());
    }
    const std::string written = readFile(m_path);
    EXPECT_EQ(written.find('\xFF'), std::string::npos);
    EXPECT_EQ(written.find('\xED'), std::string::npos);
    EXPECT_EQ(engine::UserDefault(m_path).getStringForKey("set"),
              replacement + replacement + replacement + "\xEA\xB0\x80");
}

TEST_F(UserDefaultTest, ValuesThatAreNeitherIntegerNorTextAreSkipped)
{
    writeFile(m_path,
              R"({"ok": 5, "float": 1.5, "big": 99999999999, "flag": true, "list": [1], "text": "가", "null": null})");
    engine::UserDefault settings(m_path);
    const auto values = settings.allValues();
    // Of the seven entries only "ok" and "text" are kept. A skipped entry does not spoil the rest
    // of the file.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(settings.getIntegerForKey("ok", 0), 5);
    EXPECT_EQ(settings.getStringForKey("text"), "가");
    // 99999999999 is above the int maximum of 2147483647. It is dropped, not cut down to fit, so
    // the default comes back.
    EXPECT_EQ(settings.getIntegerForKey("big", -1), -1);
}

TEST_F(UserDefaultTest, FailedFlushKeepsValuesInMemoryAndTheOldFile)
{
    // The parent directory is missing and flush does not create it, which makes the save fail
    // whatever rights the test runs with.
    const std::string unwritable = (m_dir / "no-such-dir" / "settings.json").string();
    engine::UserDefault settings(unwritable);
    settings.setStringForKey("key", "value");
    EXPECT_FALSE(settings.flush());
    EXPECT_EQ(settings.getStringForKey("key"), "value");

    // Pointing the store at another file loads that file instead.
    writeFile(m_path, R"({"other": "x"})");
    // Switching files drops the values held in memory, even those that could not be saved, rather
    // than merging them with the new file.
    settings.setFilePath(m_path);
    EXPECT_FALSE(settings.hasKey("key"));
    EXPECT_EQ(settings.getStringForKey("other"), "x");
}

TEST_F(UserDefaultTest, DestructionWritesUnflushedValues)
{
    // The unnamed store is destroyed at the end of this statement. No flush is called, so the 2
    // read below can only have been written by the destructor.
    engine::UserDefault(m_path).setIntegerForKey("UDKey_MainPopup_CNT2", 2);
    EXPECT_EQ(engine::UserDefault(m_path).getIntegerForKey("UDKey_MainPopup_CNT2", 0), 2);
}

} // namespace

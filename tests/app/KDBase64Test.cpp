/*
 * Tests the shared KDBase64 coder in both its forms: text in and std::string out, and buffers with
 * explicit lengths that the caller sizes through encodedSize and decodedCapacity. Encoding is
 * checked for each final group length, for long input and by a round trip. Decoding is checked
 * against malformed text, including what it prints. The last test covers making and releasing the
 * singleton.
 */
#include "app/KDBase64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct EncodeCase {
    std::string text;
    std::string encoded;
};

TEST(KDBase64Test, EncodesEveryFinalGroupLength)
{
    // Three bytes become four characters. One byte left over ends in "==", two end in "=", and
    // none needs padding, as with "가", which is three bytes in UTF-8.
    const std::vector<EncodeCase> cases = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"abcd", "YWJjZA=="},
        // The characters that must survive the unescaped form body.
        {"\xfb\xff", "+/8="},
        {"가", "6rCA"},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KDBase64::getInstance()->Base64Encode(c.text.c_str()), c.encoded);
    }
}

TEST(KDBase64Test, EncodesTextsFarBeyondOneKibibyte)
{
    // 900 groups of three bytes and two more make 2702 bytes, which encode to 901 * 4 = 3604
    // characters.
    std::string text;
    std::string expected;
    for (int i = 0; i < 900; ++i) {
        text += "abc";
        expected += "YWJj";
    }
    text += "ab";
    expected += "YWI=";
    EXPECT_EQ(KDBase64::getInstance()->Base64Encode(text.c_str()), expected);
}

TEST(KDBase64Test, BufferFormsRoundTripEveryByteValue)
{
    // 4 * 256 = 1024 bytes are 341 groups of three and one byte over, so the round trip goes
    // through padding too.
    std::vector<unsigned char> bytes;
    for (int round = 0; round < 4; ++round)
        for (int value = 0; value < 256; ++value)
            bytes.push_back(static_cast<unsigned char>(value));

    KDBase64* coder = KDBase64::getInstance();
    // Filled with 'X' so that a zero in the last place proves the encoder wrote its terminator
    // exactly at the end of encodedSize.
    std::vector<char> encoded(KDBase64::encodedSize(bytes.size()), 'X');
    coder->Base64Encode(bytes.data(), bytes.size(), encoded.data());
    EXPECT_EQ(encoded.back(), '\0');

    std::string text(encoded.data());
    std::vector<unsigned char> decoded(KDBase64::decodedCapacity(text.size()));
    size_t written = coder->Base64Decode(text.data(), text.size(), decoded.data());
    // The capacity may be larger than the decoded data, so the vector is cut to the returned count
    // before the comparison.
    decoded.resize(written);
    EXPECT_EQ(decoded, bytes);
}

TEST(KDBase64Test, NullArgumentsDoNothing)
{
    KDBase64* coder = KDBase64::getInstance();
    EXPECT_EQ(coder->Base64Encode(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(coder->Base64Decode(static_cast<const char*>(nullptr)), "");
    // A null output buffer must be left alone: encoding writes nothing and decoding returns 0.
    coder->Base64Encode(reinterpret_cast<const unsigned char*>("abc"), 3, nullptr);
    EXPECT_EQ(coder->Base64Decode("YWJj", 4, nullptr), 0u);
}

struct DecodeCase {
    const char* name;
    std::string input;
    std::string decoded;
    bool reportsError;
};

TEST(KDBase64Test, DecodesLeniently)
{
    // One leftover character carries 6 bits, 2 short of a byte. At the end of the input it is
    // dropped silently ("YWJjZ"), but before a padding sign it is reported ("YWJjZ="); both still
    // return "abc".
    const std::vector<DecodeCase> cases = {
        {"plain", "YWJj", "abc", false},
        {"blank inside", "YW Jj", "abc", false},
        {"line breaks and foreign characters", "\nY!W@J#j\r\n", "abc", false},
        {"two padding signs", "YQ==", "a", false},
        {"one padding sign", "YWI=", "ab", false},
        {"stops at the first padding sign", "YQ==YWJj", "a", false},
        {"padding right after a full group", "YWJj=", "abc", false},
        {"one dangling character", "YWJjZ", "abc", false},
        {"two dangling characters", "YWJjZA", "abc", false},
        {"three dangling characters", "YWJjZGU", "abc", false},
        {"one character before padding", "YWJjZ=", "abc", true},
        {"only padding", "==", "", false},
        {"empty", "", "", false},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both streams are captured for each row, so the messages are tied to one input and the
        // quiet rows prove that nothing was printed.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        std::string decoded = KDBase64::getInstance()->Base64Decode(c.input.c_str());
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(decoded, c.decoded);
        if (c.reportsError) {
            EXPECT_EQ(err, "base64Decode: encoding incomplete: at least 2 bits missing\n");
            EXPECT_EQ(out, "Base64Utils: error decoding\n");
        } else {
            EXPECT_EQ(err, "");
            EXPECT_EQ(out, "");
        }
    }
}

TEST(KDBase64Test, TextDecodingEndsAtTheFirstZeroByte)
{
    // "AGFi" is the three bytes 0, 'a', 'b'; "YQBi" is 'a', 0, 'b'.
    EXPECT_EQ(KDBase64::getInstance()->Base64Decode("AGFi"), "");
    EXPECT_EQ(KDBase64::getInstance()->Base64Decode("YQBi"), "a");

    unsigned char bytes[KDBase64::decodedCapacity(4)];
    // The buffer form returns a count, so the zero byte in the middle does not end the result as
    // it does for text.
    EXPECT_EQ(KDBase64::getInstance()->Base64Decode("YQBi", 4, bytes), 3u);
    EXPECT_EQ(bytes[2], 'b');
}

TEST(KDBase64Test, SingletonIsMadeOnFirstUseAndReleased)
{
    KDBase64* first = KDBase64::getInstance();
    EXPECT_EQ(KDBase64::getInstance(), first);
    KDBase64::releaseInstance();
    KDBase64::releaseInstance(); // a second release is harmless
    // Compared with null and not with `first`, since a new instance may get the address of the
    // released one.
    EXPECT_NE(KDBase64::getInstance(), nullptr);
    KDBase64::releaseInstance();
}

} // namespace

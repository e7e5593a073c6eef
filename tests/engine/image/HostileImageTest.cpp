// Pictures are downloaded from servers we do not control: every broken or
// hostile file must come back as "no picture", without crashing or leaking
// (the sanitizer build runs these too).
#include "engine/image/Image.h"
#include "engine/image/PixelFormat.h"

#include "TestPictures.h"

#include <gtest/gtest.h>

using engine::Image;

namespace {

std::vector<unsigned char> validPng()
{
    const auto rgba = testpictures::noisyRgba(48, 40);
    std::vector<uint32_t> pixels(48 * 40);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = engine::pixel::premultiply(rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]);
    return Image(48, 40, std::move(pixels)).encodePng();
}

std::vector<unsigned char> prefix(const std::vector<unsigned char>& bytes, size_t length)
{
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(length, bytes.size()))};
}

} // namespace

TEST(HostileImage, EmptyAndTinyInputFail)
{
    EXPECT_FALSE(Image::decode(nullptr, 0));
    EXPECT_FALSE(Image::decode(std::vector<unsigned char>{}));
    EXPECT_FALSE(Image::decode(std::vector<unsigned char>{0x89}));
    EXPECT_FALSE(Image::decode(std::vector<unsigned char>{0xff, 0xd8, 0xff}));
}

TEST(HostileImage, WrongMagicFails)
{
    auto png = validPng();
    png[1] = 'Q';
    EXPECT_FALSE(Image::decode(png));
    const std::string html = "<html><body>404 Not Found</body></html>";
    EXPECT_FALSE(Image::decode(reinterpret_cast<const unsigned char*>(html.data()), html.size()));
}

TEST(HostileImage, TruncatedPngFailsAtEveryCut)
{
    const auto png = validPng();
    ASSERT_TRUE(Image::decode(png));
    // Inside the signature, the header, the pixel data, and just before IEND.
    for (size_t length :
         {size_t{8}, size_t{16}, size_t{33}, size_t{40}, png.size() / 2, png.size() - 12, png.size() - 1}) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(Image::decode(prefix(png, length)));
    }
}

TEST(HostileImage, CorruptPngDataFails)
{
    auto png = validPng();
    for (size_t i = 60; i < 90; ++i)
        png[i] ^= 0x5a;
    EXPECT_FALSE(Image::decode(png));
}

TEST(HostileImage, HugeDeclaredSizeIsRefusedBeforeAllocating)
{
    struct Case {
        uint32_t width, height;
    };
    // Over the side limit, over the pixel limit with legal sides, and PNG's own maximum.
    for (const Case c : {Case{100000, 1}, Case{5000, 5000}, Case{0x7fffffff, 0x7fffffff}, Case{0, 10}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_FALSE(Image::decode(testpictures::pngHeaderOnly(c.width, c.height)));
    }
    // Within the limits the same header-only file still fails: it has no pixel data.
    EXPECT_FALSE(Image::decode(testpictures::pngHeaderOnly(64, 64)));
}

TEST(HostileImage, TruncatedJpegFails)
{
    const auto jpeg = testpictures::jpegOf(64, 64);
    ASSERT_TRUE(Image::decode(jpeg));
    for (size_t length : {size_t{4}, size_t{100}, jpeg.size() / 2, jpeg.size() - 2}) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(Image::decode(prefix(jpeg, length)));
    }
}

TEST(HostileImage, CorruptJpegFailsOrDecodesWithoutCrashing)
{
    // A damaged entropy-coded segment may still decode to something (libjpeg
    // resynchronises); what matters is a clean outcome either way.
    auto jpeg = testpictures::jpegOf(64, 64);
    for (size_t i = jpeg.size() / 2; i < jpeg.size() / 2 + 40; ++i)
        jpeg[i] = 0xff;
    const auto decoded = Image::decode(jpeg);
    if (decoded) {
        EXPECT_EQ(decoded->pixels().size(), 64u * 64u);
    }
    // A damaged header is a plain failure.
    auto header = testpictures::jpegOf(64, 64);
    for (size_t i = 2; i < 40; ++i)
        header[i] = 0x00;
    EXPECT_FALSE(Image::decode(header));
}

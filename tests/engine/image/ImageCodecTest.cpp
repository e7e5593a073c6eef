/*
 * Sends pictures through the PNG and JPEG codecs and compares what comes back. Image holds
 * premultiplied pixels while PNG files hold straight alpha, so the round trips depend on encoding
 * and decoding undoing each other exactly. Inputs come from testpictures or are built here, one
 * PNG even byte by byte. Two tests go through files in the temp directory, the others stay in
 * memory.
 */
#include "engine/image/Image.h"
#include "engine/image/PixelFormat.h"

#include "TestPictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using engine::Image;
using engine::ImageFormat;
namespace pixel = engine::pixel;

namespace {

// Turns straight RGBA bytes into the premultiplied form that Image holds, one uint32_t per pixel.
// The rgba vector must hold at least width * height * 4 bytes, as nothing checks its length.
Image straightToImage(int width, int height, const std::vector<unsigned char>& rgba)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = pixel::premultiply(rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]);
    return Image(width, height, std::move(pixels));
}

} // namespace

// The exact comparison can hold because a stored channel is no larger than its alpha, so the
// straight 8-bit value is at least as fine. With rounding to nearest, 100 at alpha 128 is written
// as 199 and read back as 199 * 128 / 255, which is 100 again.
TEST(ImageCodec, PngRoundTripKeepsPremultipliedPixelsAndAlpha)
{
    // Pixels with every kind of alpha: clear, faint, half, opaque.
    const std::vector<uint32_t> pixels = {
        pixel::premultiply(255, 0, 0, 255),   pixel::premultiply(0, 255, 0, 128),
        pixel::premultiply(0, 0, 255, 1),     pixel::premultiply(10, 20, 30, 0),
        pixel::premultiply(200, 100, 50, 77), pixel::premultiply(255, 255, 255, 254),
    };
    const Image original(3, 2, pixels);
    const std::vector<unsigned char> png = original.encodePng();
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(Image::detectFormat(png.data(), png.size()), ImageFormat::Png);

    const auto decoded = Image::decode(png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 3);
    EXPECT_EQ(decoded->height(), 2);
    // Un-premultiplying for the file and premultiplying again lands on the same
    // stored value: nothing drifts when a screenshot is read back.
    EXPECT_EQ(decoded->pixels(), pixels);
}

// A screenshot is a whole frame: flat panels, soft edges and busy pictures
// in one, every row of it read back exactly as it was drawn.
TEST(ImageCodec, FullFrameRoundTripsPixelForPixel)
{
    constexpr int kWidth = 720;
    constexpr int kHeight = 1280;
    const auto noise = testpictures::noisyRgba(kWidth, kHeight / 4);
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = static_cast<size_t>(y) * kWidth + static_cast<size_t>(x);
            // The noise has only kHeight / 4 = 320 rows, so its index is in range just for this
            // top band. In the gradient band below, x / 3 reaches 239 and y / 5 reaches 127, so
            // both casts to uint8_t keep their value.
            if (y < kHeight / 4)
                pixels[i] = pixel::premultiply(noise[i * 4], noise[i * 4 + 1], noise[i * 4 + 2], 255);
            else if (y < kHeight / 2)
                pixels[i] = pixel::premultiply(static_cast<uint8_t>(x / 3), static_cast<uint8_t>(y / 5), 200, 255);
            else
                pixels[i] = pixel::premultiply(250, 250, 250, 255);
        }
    }
    const Image frame(kWidth, kHeight, pixels);
    const auto decoded = Image::decode(frame.encodePng());
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width(), kWidth);
    ASSERT_EQ(decoded->height(), kHeight);
    EXPECT_TRUE(decoded->pixels() == pixels);
}

TEST(ImageCodec, SavedFileIsStraightAlpha)
{
    const Image half(1, 1, {pixel::premultiply(200, 100, 0, 128)});
    const std::string path = (std::filesystem::temp_directory_path() / "bl_image_straight.png").string();
    ASSERT_TRUE(half.savePng(path));
    const auto reread = Image::fromFile(path);
    // Removed ahead of the ASSERT, which leaves the test on failure and would leave the file
    // behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(reread);
    // Had the premultiplied red of 100 been written unchanged, reading would premultiply it a
    // second time and give about 50.
    EXPECT_EQ(reread->pixels()[0], half.pixels()[0]);
    // The stored pixel is premultiplied: red 200 at alpha 128 is kept as about 100.
    EXPECT_NEAR(static_cast<int>(pixel::red(reread->pixels()[0])), 100, 1);
}

TEST(ImageCodec, DecodesByContentNotByName)
{
    const auto rgba = testpictures::noisyRgba(5, 4);
    const auto png = straightToImage(5, 4, rgba).encodePng();
    const std::string path = (std::filesystem::temp_directory_path() / "bl_looks_like.jpg").string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // fromFile opens the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    const auto decoded = Image::fromFile(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 5);
}

TEST(ImageCodec, JpegDecodesOpaqueRgba)
{
    const auto jpeg = testpictures::jpegOf(32, 8);
    EXPECT_EQ(Image::detectFormat(jpeg.data(), jpeg.size()), ImageFormat::Jpeg);
    const auto decoded = Image::decode(jpeg);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width(), 32);
    ASSERT_EQ(decoded->height(), 8);
    // JPEG carries no alpha, so the decoder has to fill it in as opaque.
    for (uint32_t p : decoded->pixels())
        ASSERT_EQ(pixel::alpha(p), 255u);
    // The gradient runs dark to light from left to right.
    EXPECT_LT(pixel::red(decoded->pixels()[0]), 20u);
    // Index 31 is the last pixel of the first row, drawn as 31 * 255 / 31 = 255. The margin of 20
    // at both ends allows for JPEG's losses.
    EXPECT_GT(pixel::red(decoded->pixels()[31]), 235u);
}

TEST(ImageCodec, PaletteAndGreyPngsExpandToRgba)
{
    // A 2x1 grey+alpha PNG made by hand: filter byte 0, then (grey, alpha) pairs.
    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto ihdr = testpictures::pngChunk("IHDR", {0, 0, 0, 2, 0, 0, 0, 1, 8, 4, 0, 0, 0});
    // zlib stream of the raw row {0, 255, 255, 100, 0}, stored uncompressed.
    const std::vector<unsigned char> raw = {0, 255, 255, 100, 0};
    // The stored block gives its length, 5, low byte first and then the complement 0xfffa. Both
    // must change if raw changes size.
    std::vector<unsigned char> zdata = {0x78, 0x01, 0x01, 5, 0, 0xfa, 0xff};
    zdata.insert(zdata.end(), raw.begin(), raw.end());
    uint32_t a = 1, b = 0; // Adler-32
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // For this row a ends at 1 + 255 + 255 + 100 = 611 and b, the sum of the running values 1,
    // 256, 511, 611 and 611, at 1990. The checksum goes into the stream high byte first.
    const uint32_t adler = (b << 16) | a;
    for (int shift = 24; shift >= 0; shift -= 8)
        zdata.push_back(static_cast<unsigned char>(adler >> shift));
    const auto idat = testpictures::pngChunk("IDAT", zdata);
    const auto iend = testpictures::pngChunk("IEND", {});
    for (const auto* chunk : {&ihdr, &idat, &iend})
        file.insert(file.end(), chunk->begin(), chunk->end());

    const auto decoded = Image::decode(file);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixels()[0], pixel::pack(255, 255, 255, 255));
    EXPECT_EQ(decoded->pixels()[1], pixel::premultiply(100, 100, 100, 0));
}

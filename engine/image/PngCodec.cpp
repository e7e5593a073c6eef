/*
 * Converts between PNG bytes in memory and premultiplied RGBA pixels through libpng. `decode` and
 * `encode` own the libpng structs and the buffers, while `decodeInto` and `encodeInto` make the
 * calls that can fail. An error in libpng jumps back to the setjmp in those two, which return
 * false, and the caller then frees the structs on the same path as after success. Alpha is
 * multiplied in after reading and divided out before writing.
 */
#include "engine/image/PngCodec.h"

#include "engine/image/PixelFormat.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace engine::png {

namespace {

// Everything the decoder changes lives here, outside the frame that calls
// setjmp, so nothing is left indeterminate when libpng jumps back on an error.
struct ReadState {
    const unsigned char* data = nullptr;
    size_t size = 0;
    // Bytes already handed to libpng; never more than `size`.
    size_t offset = 0;
    int64_t maxPixels = Image::kMaxPixels;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    std::vector<png_bytep> rows;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    // Compared with what remains, so nothing can wrap around: with size 100 and offset 90, a
    // request for 20 exceeds the 10 left. png_error does not return, so the copy is not reached.
    if (length > state->size - state->offset)
        png_error(png, "truncated");
    std::memcpy(out, state->data + state->offset, length);
    state->offset += length;
}

void quietWarning(png_structp, png_const_charp) {}

// libpng requires that its error handler does not return, hence the jump.
void failWithJump(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

bool sizeAllowed(png_uint_32 width, png_uint_32 height, int64_t maxPixels)
{
    // With both sides held to 8192 first, the 64-bit product cannot overflow. Under the default
    // limit 8192 by 2048 just passes and 8192 by 2049 fails.
    return width > 0 && height > 0 && width <= static_cast<png_uint_32>(Image::kMaxSide)
        && height <= static_cast<png_uint_32>(Image::kMaxSide) && static_cast<int64_t>(width) * height <= maxPixels;
}

// Returns false on any error. Holds no C++ object with a destructor of its own
// between setjmp and the calls that may jump.
bool decodeInto(png_structp png, png_infop info, ReadState* state)
{
    if (setjmp(png_jmpbuf(png)))
        return false;

    png_set_read_fn(png, state, readFromMemory);
    png_set_user_limits(png, Image::kMaxSide, Image::kMaxSide);
    // Text and other ancillary chunks could be made huge; we need none of them.
    png_set_chunk_malloc_max(png, 8u * 1024 * 1024);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    if (!sizeAllowed(width, height, state->maxPixels))
        return false;

    // These steps turn every colour type into 8-bit RGBA. Expanding turns palettes into RGB, small
    // grey depths into 8 bits and a transparency chunk into alpha; the opaque filler further down
    // goes only to pictures that still have no alpha.
    png_set_expand(png);
    png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Each row buffer holds exactly four bytes per pixel, 400 for a width of 100; a longer row
    // would run into the next one.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
        return false;

    state->width = static_cast<int>(width);
    state->height = static_cast<int>(height);
    state->pixels.resize(static_cast<size_t>(width) * height);
    state->rows.resize(height);
    // The row pointers reach into `pixels`, which must not be resized from here on.
    for (png_uint_32 y = 0; y < height; ++y)
        state->rows[y] = reinterpret_cast<png_bytep>(state->pixels.data() + static_cast<size_t>(y) * width);
    png_read_image(png, state->rows.data());
    // Reads on to the end chunk, so a file cut off after its pixel data fails as well.
    png_read_end(png, nullptr);
    return true;
}

// `rows` points into `straight`, the un-premultiplied copy, and `bytes` grows as libpng delivers
// output.
struct WriteState {
    std::vector<unsigned char> bytes;
    std::vector<uint32_t> straight;
    std::vector<png_bytep> rows;
};

void writeToMemory(png_structp png, png_bytep data, png_size_t length)
{
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    state->bytes.insert(state->bytes.end(), data, data + length);
}

// Given a null flush function, libpng would use its stdio one, which takes the io pointer for a
// FILE.
void flushNothing(png_structp) {}

bool encodeInto(png_structp png, png_infop info, const Image& image, WriteState* state)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, state, writeToMemory, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Screenshots are written as the game runs, so speed wins over size: the
    // fastest zlib level with no row filter takes a fifth of the time of
    // level 6 with adaptive filters, for files a quarter to a half bigger.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    png_write_image(png, state->rows.data());
    png_write_end(png, info);
    return true;
}

} // namespace

bool hasSignature(const unsigned char* data, size_t size)
{
    return size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

std::optional<Image> decode(const unsigned char* data, size_t size, int64_t maxPixels)
{
    if (!hasSignature(data, size))
        return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failWithJump, quietWarning);
    if (!png)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    ReadState state;
    state.data = data;
    state.size = size;
    // A caller can lower the limit but not raise it.
    state.maxPixels = std::min(maxPixels, Image::kMaxPixels);
    const bool ok = decodeInto(png, info, &state);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok)
        return std::nullopt;
    // PNG stores straight alpha: a red of 200 at alpha 128 becomes 100.
    for (uint32_t& p : state.pixels)
        p = pixel::premultiply(pixel::red(p), pixel::green(p), pixel::blue(p), pixel::alpha(p));
    return Image(state.width, state.height, std::move(state.pixels));
}

std::vector<unsigned char> encode(const Image& image)
{
    // The row pointers below rely on this match between size and pixel count.
    if (image.width() <= 0 || image.height() <= 0
        || image.pixels().size() != static_cast<size_t>(image.width()) * image.height())
        return {};
    WriteState state;
    state.straight.reserve(image.pixels().size());
    // Works on a copy, so the image stays premultiplied. Rounding can lose a step: red 100 at
    // alpha 128 is written as 199, though it may have been read as 200.
    for (uint32_t p : image.pixels())
        state.straight.push_back(pixel::unpremultiply(p));
    state.rows.resize(static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        state.rows[y] = reinterpret_cast<png_bytep>(state.straight.data() + static_cast<size_t>(y) * image.width());

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failWithJump, quietWarning);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    const bool ok = encodeInto(png, info, image, &state);
    png_destroy_write_struct(&png, &info);
    if (!ok)
        return {};
    // A member is not moved on return by itself; without the move the whole file would be copied.
    return std::move(state.bytes);
}

} // namespace engine::png

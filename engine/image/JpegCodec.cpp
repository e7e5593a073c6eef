#include "engine/image/JpegCodec.h"

#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <algorithm>
#include <csetjmp>

#include <jerror.h>
#include <jpeglib.h>

namespace engine::jpeg {

namespace {

struct ErrorManager {
    jpeg_error_mgr base; // first, so libjpeg's pointer to it is a pointer to us
    jmp_buf jump;
    bool truncated = false;
};

void failWithJump(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    longjmp(errors->jump, 1);
}

// libjpeg pads a file that ends early with grey and only warns. A picture cut
// off in transfer is a failed download, not a picture: remember it.
void noteWarning(j_common_ptr cinfo, int level)
{
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level < 0 && errors->base.msg_code == JWRN_JPEG_EOF)
        errors->truncated = true;
}

struct ReadState {
    int64_t maxPixels = Image::kMaxPixels;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

bool decodeInto(jpeg_decompress_struct* cinfo, ErrorManager* errors, const unsigned char* data, size_t size,
                ReadState* state)
{
    if (setjmp(errors->jump))
        return false;
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    const int64_t width = cinfo->image_width, height = cinfo->image_height;
    if (width <= 0 || height <= 0 || width > Image::kMaxSide || height > Image::kMaxSide
        || width * height > state->maxPixels)
        return false;
    cinfo->out_color_space = JCS_EXT_RGBA;
    cinfo->mem->max_memory_to_use = 256L * 1024 * 1024;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_components != 4 || static_cast<int64_t>(cinfo->output_width) != width
        || static_cast<int64_t>(cinfo->output_height) != height)
        return false;

    state->width = static_cast<int>(width);
    state->height = static_cast<int>(height);
    state->pixels.resize(static_cast<size_t>(width * height));
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row =
            reinterpret_cast<JSAMPROW>(state->pixels.data() + static_cast<size_t>(cinfo->output_scanline) * width);
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1)
            return false;
        if (errors->truncated)
            return false;
    }
    jpeg_finish_decompress(cinfo);
    return !errors->truncated;
}

} // namespace

bool hasSignature(const unsigned char* data, size_t size)
{
    return size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff;
}

std::optional<Image> decode(const unsigned char* data, size_t size, int64_t maxPixels)
{
    if (!hasSignature(data, size))
        return std::nullopt;
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = failWithJump;
    errors.base.emit_message = noteWarning;
    ReadState state;
    state.maxPixels = std::min(maxPixels, Image::kMaxPixels);
    const bool ok = decodeInto(&cinfo, &errors, data, size, &state);
    jpeg_destroy_decompress(&cinfo);
    if (!ok)
        return std::nullopt;
    // JPEG has no alpha: every pixel is opaque, so the pixels are already premultiplied.
    return Image(state.width, state.height, std::move(state.pixels));
}

} // namespace engine::jpeg

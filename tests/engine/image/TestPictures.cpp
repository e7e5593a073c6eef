/*
 * Makes picture bytes in memory, so the image tests need no files of their own as input. JPEGs are
 * compressed by libjpeg, while PNG pieces are put together by hand with zlib supplying the
 * checksum. The header-only PNG is built from the same chunk helper that tests use for their own
 * files.
 */
#include "TestPictures.h"

#include <cstdio>
#include <jpeglib.h>
#include <zlib.h>

namespace testpictures {

std::vector<unsigned char> noisyRgba(int width, int height)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(width) * height * 4);
    // The fixed seed gives the same bytes on every run. The top byte of the state is taken because
    // the low bits of such a generator repeat after short cycles.
    uint32_t state = 12345;
    for (unsigned char& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<unsigned char>(state >> 24);
    }
    return bytes;
}

std::vector<unsigned char> jpegOf(int width, int height)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0, libjpeg allocates the output itself and may move it as it
    // grows. The caller owns the result, hence the copy and the free below.
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults are derived from in_color_space, so it is set first; the quality comes after,
    // or the defaults would replace it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Grey runs from 0 at the left to 255 at x = width - 1. The width must be at least 2,
        // since width - 1 is the divisor.
        for (int x = 0; x < width; ++x)
            row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = static_cast<unsigned char>(x * 255 / (width - 1));
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&cinfo, &pointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<unsigned char> bytes(out, out + size);
    jpeg_destroy_compress(&cinfo);
    free(out);
    return bytes;
}

std::vector<unsigned char> pngChunk(const char type[4], const std::vector<unsigned char>& data)
{
    std::vector<unsigned char> chunk;
    const uint32_t length = static_cast<uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(static_cast<unsigned char>(length >> shift));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The CRC covers type and data but not the length, so it skips the first four bytes.
    const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(static_cast<unsigned char>(crc >> shift));
    return chunk;
}

std::vector<unsigned char> pngHeaderOnly(uint32_t width, uint32_t height)
{
    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> header;
    // PNG integers are big-endian: 5000 (0x1388) becomes 0, 0, 0x13, 0x88.
    for (uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<unsigned char>(value >> shift));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter, not interlaced
    const auto ihdr = pngChunk("IHDR", header);
    const auto iend = pngChunk("IEND", {});
    file.insert(file.end(), ihdr.begin(), ihdr.end());
    file.insert(file.end(), iend.begin(), iend.end());
    return file;
}

} // namespace testpictures

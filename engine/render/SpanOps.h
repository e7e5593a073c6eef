#pragma once

#include <cstdint>

// Row operations the canvas is built from. Each works on `count` pixels in a
// row (premultiplied RGBA8 words); there is one SSE2 version and one portable
// version of each, chosen at compile time.
namespace engine::span {

// dst = src over dst.
void blendOver(uint32_t* dst, const uint32_t* src, int count);
// dst = color over dst, for a premultiplied colour.
void blendSolid(uint32_t* dst, int count, uint32_t color);
// dst = (color * coverage) over dst: glyphs and other 8-bit masks.
void blendCoverage(uint32_t* dst, const uint8_t* coverage, int count, uint32_t color);
// out = src * factors / 255 per channel; `factors` holds one byte per channel
// (R, G, B, A in memory order): tint and opacity.
void modulate(uint32_t* out, const uint32_t* src, int count, uint32_t factors);
// out = top * (256 - weight) / 256 + bottom * weight / 256, weight 0..256.
void lerpRows(uint32_t* out, const uint32_t* top, const uint32_t* bottom, int count, uint32_t weight);
// out[i] = row[index[i]] and row[index[i] + 1] mixed by weight w (0..256).
// `pairWeights` holds eight entries per output pixel, four of 256 - w then four
// of w, prepared once per draw. Reads row[index[i] + 1] even where w is 0: the
// row needs one readable pixel past the last index.
void lerpColumns(uint32_t* out, const uint32_t* row, const int32_t* index, const uint16_t* pairWeights, int count);
void preparePairWeights(uint16_t* pairWeights, uint32_t weight);
// Restores the channels the write mask protects: dst = (dst & mask) | (before & ~mask).
void keepMasked(uint32_t* dst, const uint32_t* before, int count, uint32_t writeMask);

} // namespace engine::span

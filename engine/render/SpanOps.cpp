/*
 * Blends, tints and mixes rows of four-byte pixels whose alpha is the top byte. With SSE2, most
 * functions take four pixels at a time (lerpColumns two), and a scalar loop picks up at the same
 * index to finish the row; without SSE2 that loop does the whole row. Both paths widen channels to
 * 16 bits and share the same rounding, so a pixel's result does not depend on which loop reached
 * it. The blends add source to scaled destination, which relies on premultiplied input: no colour
 * channel may exceed its alpha.
 */
#include "engine/render/SpanOps.h"

#include "engine/image/PixelFormat.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::span {

namespace {

// dst * (255 - alpha) / 255 on the two 16-bit channel pairs of a word.
inline uint32_t scaleByInverseAlpha(uint32_t dst, uint32_t alpha)
{
    // Adding 128 and then folding the high byte back in divides by 255 with rounding. For a
    // channel of 200 and alpha 55, 200 * 200 + 128 = 40128, plus 40128 >> 8 = 156 gives 40284, and
    // >> 8 gives 157, as 40000 / 255 = 156.9 rounds.
    const uint32_t ia = 255 - alpha;
    uint32_t rb = (dst & 0x00ff00ffu) * ia + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    uint32_t ag = ((dst >> 8) & 0x00ff00ffu) * ia + 0x00800080u;
    // This pair was moved down by 8 for the multiply, so its results already sit in the right
    // bytes and need no final shift.
    ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    return rb | ag;
}

inline uint32_t over(uint32_t src, uint32_t dst)
{
    const uint32_t alpha = src >> 24;
    if (alpha == 255)
        return src;
    // Tests the whole word and not just alpha: a pixel with alpha 0 but some colour still adds
    // light.
    if (src == 0)
        return dst;
    // No byte carries into the next: a source channel is at most alpha, and the scaled destination
    // at most 255 - alpha.
    return src + scaleByInverseAlpha(dst, alpha);
}

inline uint32_t scaleWord(uint32_t word, uint32_t factor)
{
    // Alpha is scaled along with the colour, so the result stays premultiplied. A factor of 255
    // gives the word back unchanged.
    uint32_t rb = (word & 0x00ff00ffu) * factor + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    uint32_t ag = ((word >> 8) & 0x00ff00ffu) * factor + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    return rb | ag;
}

// Each channel in a 16-bit lane, so one multiply mixes all four.
inline uint64_t expand(uint32_t p)
{
    uint64_t x = p;
    x = (x | (x << 16)) & 0x0000ffff0000ffffull;
    x = (x | (x << 8)) & 0x00ff00ff00ff00ffull;
    return x;
}

inline uint32_t compress(uint64_t x)
{
    x &= 0x00ff00ff00ff00ffull;
    x = (x | (x >> 8)) & 0x0000ffff0000ffffull;
    x = (x | (x >> 16)) & 0x00000000ffffffffull;
    return static_cast<uint32_t>(x);
}

inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t weight)
{
    // Weight runs from 0 to 256, and at 256 the result is exactly b. compress masks off the
    // fraction bits that the shift moves into neighbouring lanes.
    return compress((expand(a) * (256 - weight) + expand(b) * weight) >> 8);
}

#if defined(__SSE2__)

inline __m128i div255(__m128i x) // x holds 16-bit products of two bytes
{
    // Multiplying by 257 and keeping the high half equals the scalar fold: 40128 * 257 >> 16 is
    // 157. The largest product, 65025, stays below the saturation limit after adding 128.
    x = _mm_adds_epu16(x, _mm_set1_epi16(0x80));
    return _mm_mulhi_epu16(x, _mm_set1_epi16(0x0101));
}

inline __m128i broadcastAlpha(__m128i pixels16) // two pixels of four 16-bit lanes
{
    // Lane 3 of each pixel is its alpha; it is copied over the pixel's other lanes.
    pixels16 = _mm_shufflelo_epi16(pixels16, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_shufflehi_epi16(pixels16, _MM_SHUFFLE(3, 3, 3, 3));
}

// src + dst * (255 - src.a) / 255 for four pixels.
inline __m128i over4(__m128i src, __m128i dst)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i mask255 = _mm_set1_epi16(0x00ff);
    const __m128i srcLo = _mm_unpacklo_epi8(src, zero), srcHi = _mm_unpackhi_epi8(src, zero);
    // For a value of 0 to 255, flipping the low eight bits is the same as 255 - a.
    const __m128i inverseLo = _mm_xor_si128(broadcastAlpha(srcLo), mask255);
    const __m128i inverseHi = _mm_xor_si128(broadcastAlpha(srcHi), mask255);
    const __m128i dstLo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), inverseLo));
    const __m128i dstHi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), inverseHi));
    return _mm_adds_epu8(src, _mm_packus_epi16(dstLo, dstHi));
}

inline bool allOpaque(__m128i pixels)
{
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    // The byte mask has one bit per byte, and 0x8888 picks the four alpha bytes; the bits for
    // colour bytes are ignored.
    return (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(pixels, alpha), alpha)) & 0x8888) == 0x8888;
}

inline bool allClear(__m128i pixels)
{
    // Compares whole words for the same reason as the zero test in over().
    return _mm_movemask_epi8(_mm_cmpeq_epi32(pixels, _mm_setzero_si128())) == 0xffff;
}

inline __m128i load(const uint32_t* p)
{
    // Unaligned access, because a run can start at any pixel of a row.
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store(uint32_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

#endif

} // namespace

void blendOver(uint32_t* dst, const uint32_t* src, int count)
{
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) {
        const __m128i s = load(src + i);
        // Opaque groups are stored without reading dst and empty ones leave it untouched, so only
        // mixed groups pay for the blend.
        if (allOpaque(s))
            store(dst + i, s);
        else if (!allClear(s))
            store(dst + i, over4(s, load(dst + i)));
    }
#endif
    for (; i < count; ++i)
        dst[i] = over(src[i], dst[i]);
}

void blendSolid(uint32_t* dst, int count, uint32_t color)
{
    // The opaque and empty colours are settled once for the row, so the loops below need no test
    // per pixel.
    if ((color >> 24) == 255) {
        for (int i = 0; i < count; ++i)
            dst[i] = color;
        return;
    }
    if (color == 0)
        return;
    int i = 0;
#if defined(__SSE2__)
    const __m128i s = _mm_set1_epi32(static_cast<int>(color));
    for (; i + 4 <= count; i += 4)
        store(dst + i, over4(s, load(dst + i)));
#endif
    const uint32_t alpha = color >> 24;
    for (; i < count; ++i)
        dst[i] = color + scaleByInverseAlpha(dst[i], alpha);
}

void blendCoverage(uint32_t* dst, const uint8_t* coverage, int count, uint32_t color)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // One half register of the widened colour serves both halves of a group, since all four pixels
    // share the colour.
    const __m128i color16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), zero);
    for (; i + 4 <= count; i += 4) {
        uint32_t four;
        std::memcpy(&four, coverage + i, 4);
        if (four == 0)
            continue;
        // Each coverage byte repeated over its pixel's four channels.
        __m128i c = _mm_cvtsi32_si128(static_cast<int>(four));
        // Bytes a b c d become aabbccdd, then aaaabbbbccccdddd.
        c = _mm_unpacklo_epi8(c, c);
        c = _mm_unpacklo_epi16(c, c);
        const __m128i srcLo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), color16));
        const __m128i srcHi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(c, zero), color16));
        const __m128i src = _mm_packus_epi16(srcLo, srcHi);
        store(dst + i, over4(src, load(dst + i)));
    }
#endif
    for (; i < count; ++i) {
        if (coverage[i] == 0)
            continue;
        // Coverage scales the colour first, and the blend then uses the reduced alpha: an opaque
        // colour at coverage 128 gets alpha 128 and leaves 127/255 of dst.
        dst[i] = over(scaleWord(color, coverage[i]), dst[i]);
    }
}

void modulate(uint32_t* out, const uint32_t* src, int count, uint32_t factors)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // A factor of 255 leaves its channel as it was, and 0 clears it. Each pixel is read before its
    // result is written, so out may be the same row as src.
    const __m128i f16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(factors)), zero);
    for (; i + 4 <= count; i += 4) {
        const __m128i s = load(src + i);
        const __m128i lo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), f16));
        const __m128i hi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), f16));
        store(out + i, _mm_packus_epi16(lo, hi));
    }
#endif
    const uint32_t fr = pixel::red(factors), fg = pixel::green(factors), fb = pixel::blue(factors),
                   fa = pixel::alpha(factors);
    for (; i < count; ++i) {
        const uint32_t p = src[i];
        out[i] = pixel::pack(pixel::mulDiv255(pixel::red(p), fr), pixel::mulDiv255(pixel::green(p), fg),
                             pixel::mulDiv255(pixel::blue(p), fb), pixel::mulDiv255(pixel::alpha(p), fa));
    }
}

void lerpRows(uint32_t* out, const uint32_t* top, const uint32_t* bottom, int count, uint32_t weight)
{
    // At weight 0 the lower row is not read at all. The copy needs out and top not to overlap.
    if (weight == 0) {
        std::memcpy(out, top, static_cast<size_t>(count) * 4);
        return;
    }
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i wb = _mm_set1_epi16(static_cast<short>(weight));
    const __m128i wt = _mm_set1_epi16(static_cast<short>(256 - weight));
    for (; i + 4 <= count; i += 4) {
        const __m128i t = load(top + i), b = load(bottom + i);
        // For 100 above, 200 below and weight 64, this is (100 * 192 + 200 * 64) >> 8 = 125. The
        // sum peaks at 65280, which fits an unsigned 16-bit lane, hence the logical shift.
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), wt),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wb)),
                                          8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), wt),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wb)),
                                          8);
        store(out + i, _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < count; ++i)
        out[i] = lerp(top[i], bottom[i], weight);
}

void preparePairWeights(uint16_t* pairWeights, uint32_t weight)
{
    // Fills the eight entries of one output pixel in the lane order lerpColumns loads: four for
    // the left neighbour, four for the right. Weight 64 gives four times 192, then four times 64.
    for (int k = 0; k < 4; ++k) {
        pairWeights[k] = static_cast<uint16_t>(256 - weight);
        pairWeights[k + 4] = static_cast<uint16_t>(weight);
    }
}

void lerpColumns(uint32_t* out, const uint32_t* row, const int32_t* index, const uint16_t* pairWeights, int count)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 2 <= count; i += 2) {
        // Two output pixels: each mixes a pair of neighbours, the left with
        // 256 - w and the right with w, in one multiply.
        const __m128i pairA =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + index[i])), zero);
        // Each load takes eight bytes, the indexed pixel and its right neighbour, whatever the
        // weight.
        const __m128i pairB =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + index[i + 1])), zero);
        const __m128i mixedA =
            _mm_mullo_epi16(pairA, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairWeights + i * 8)));
        const __m128i mixedB =
            _mm_mullo_epi16(pairB, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairWeights + i * 8 + 8)));
        // Bring each pair's halves together: A's in the low half, B's in the high half.
        const __m128i lefts = _mm_unpacklo_epi64(mixedA, mixedB);
        const __m128i rights = _mm_unpackhi_epi64(mixedA, mixedB);
        const __m128i sum = _mm_srli_epi16(_mm_add_epi16(lefts, rights), 8);
        // Packing the sum with itself repeats the two pixels; just the low eight bytes are stored.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(sum, sum));
    }
#endif
    for (; i < count; ++i) {
        // Entry 4 of a pixel's eight is the first of its right-hand weights.
        const uint32_t weight = pairWeights[i * 8 + 4];
        out[i] = weight == 0 ? row[index[i]] : lerp(row[index[i]], row[index[i] + 1], weight);
    }
}

void keepMasked(uint32_t* dst, const uint32_t* before, int count, uint32_t writeMask)
{
    // Set mask bits take the new value and clear bits the old, so 0x00ffffff keeps the old alpha.
    // `before` must be copied before the draw.
    for (int i = 0; i < count; ++i)
        dst[i] = (dst[i] & writeMask) | (before[i] & ~writeMask);
}

} // namespace engine::span

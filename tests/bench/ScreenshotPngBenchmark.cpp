// What a screenshot costs to write: the game's PNG encoder against libpng at
// its usual settings (zlib level 6, adaptive row filters) on the same full
// 720 x 1280 game picture, in one run, with the ratio beside it.
#include "engine/base/FileUtils.h"
#include "engine/image/Image.h"
#include "engine/image/PixelFormat.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The aim: at most this share of the usual settings' time.
constexpr double kAimRatio = 0.5;

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    // The pointer is the vector handed to png_set_write_fn; libpng delivers the file in many
    // pieces, so each one is added at the end.
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The output lives in memory, so there is nothing to flush. A null callback would make libpng fall
// back to its own flush, which treats the io pointer as a FILE*.
void flushNothing(png_structp) {}

// libpng left at its usual settings: what the encoder was before it chose speed.
std::vector<unsigned char> encodeAtUsualSettings(const engine::Image& image)
{
    std::vector<uint32_t> straight;
    // PNG stores straight alpha, so the premultiplied pixels are converted first; this counts
    // towards the measured time. The row pointers below point into this buffer, so it must not
    // grow or go away before png_write_image returns.
    straight.reserve(image.pixels().size());
    for (uint32_t p : image.pixels())
        straight.push_back(engine::pixel::unpremultiply(p));
    std::vector<png_bytep> rows(static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        rows[static_cast<size_t>(y)] =
            reinterpret_cast<png_bytep>(straight.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width()));
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, a libpng error jumps back here and the result is an empty
    // vector. The vectors are all built above this point, so the jump passes over no destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    // Four channels of 8 bits match one uint32_t per pixel: a 720-pixel row is 2880 bytes.
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The encoded result is a temporary that dies before the clock is read again, so freeing it is
// timed on both sides.
template <typename Encode>
double secondsFor(Encode&& encode, size_t* bytes)
{
    const auto start = Clock::now();
    *bytes = encode().size();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_ScreenshotPngVersusUsualSettings(benchmark::State& state)
{
    engine::FileUtils::getInstance().setAssetRoot(BRIGHTLEAF_ASSET_DIR);
    // Decoded once, outside the loop, so that loading stays out of both timings.
    const auto picture =
        engine::Image::fromFile(engine::FileUtils::getInstance().fullPathForFilename("images/intro.png"));
    if (!picture) {
        state.SkipWithError("no intro picture in the assets");
        return;
    }
    double ours = 0;
    double usual = 0;
    size_t ourBytes = 0;
    size_t usualBytes = 0;
    for (auto _ : state) {
        const double oursNow = secondsFor([&] { return picture->encodePng(); }, &ourBytes);
        usual += secondsFor([&] { return encodeAtUsualSettings(*picture); }, &usualBytes);
        ours += oursNow;
        // Only the game's encoder counts as the benchmark's own time; the libpng time shows up in
        // the counters.
        state.SetIterationTime(oursNow);
    }
    // A ratio of sums over the same iterations: 200 ms against 500 ms gives 0.40, which meets the
    // aim.
    const double ratio = ours / usual;
    state.counters["encoder_ms"] = ours / static_cast<double>(state.iterations()) * 1e3;
    state.counters["usual_ms"] = usual / static_cast<double>(state.iterations()) * 1e3;
    state.counters["time_ratio"] = ratio;
    state.counters["size_ratio"] = static_cast<double>(ourBytes) / static_cast<double>(usualBytes);
    // A missed aim changes only the printed word; it does not fail the run.
    std::printf("screenshot PNG: %.2f of the usual settings' time (aim <= %.2f: %s), %.2f of their size\n", ratio,
                kAimRatio, ratio <= kAimRatio ? "met" : "MISSED",
                static_cast<double>(ourBytes) / static_cast<double>(usualBytes));
}

} // namespace

BENCHMARK(BM_ScreenshotPngVersusUsualSettings)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// A busy game frame drawn by our canvas and, in the same run, composited by
// pixman from the same layers: a full-screen background, 30 sprites of
// 194 x 194 with alpha, 20 labels and one rotated sprite. Printed at the end
// as ratios (ours / pixman), with the cost of a frame in which nothing changed.
#include "engine/base/AutoreleasePool.h"
#include "engine/image/PixelFormat.h"
#include "engine/image/Texture.h"
#include "engine/render/Renderer.h"
#include "engine/text/TextLayout.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Times one fixed scene in two renderers that share their input. scene() builds the textures and
// text layouts once; drawOurs sends them to a Canvas, while PixmanScene wraps the same texture
// memory, copies the glyph coverage into masks and repeats the layers in the same order. The frame
// functions keep setup of the renderer or the pixman images outside the timed loop. main runs the
// registered benchmarks through RatioReporter, which stores times by benchmark name and then
// divides them, so the two drawing paths must stay in step for the ratios to mean anything.
constexpr int kWidth = 720, kHeight = 1280;
constexpr int kSprite = 194;
constexpr float kRotation = 37;

struct SpritePlace {
    float x, y; // bottom left, design units
};

// Holds one reference to each texture from constructor to destructor. PixmanScene points into
// these textures and uses the glyph bitmaps' addresses as keys, so the scene has to outlive it and
// stay unchanged.
struct Scene {
    Texture* background = nullptr;
    Texture* sprite = nullptr;
    std::vector<SpritePlace> sprites;
    std::vector<TextLayout> labels;
    std::vector<Vec2> labelPositions;

    Scene()
    {
        std::vector<uint32_t> back(static_cast<size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                back[static_cast<size_t>(y) * kWidth + x] = pixel::pack(x * 255 / kWidth, y * 255 / kHeight, 120, 255);
        background = Texture::create(kWidth, kHeight, std::move(back));
        // Both textures are retained before the autorelease pool is drained below, so they survive
        // the drain; the destructor gives these references back.
        background->retain();

        // A round cell with a soft edge: opaque middle, transparent corners.
        std::vector<uint32_t> cell(static_cast<size_t>(kSprite) * kSprite);
        for (int y = 0; y < kSprite; ++y)
            for (int x = 0; x < kSprite; ++x) {
                // The half pixel measures from pixel centres: columns 96 and 97 lie 0.5 to either
                // side of the middle, which keeps the disc symmetric.
                const float d = std::hypot(x - kSprite / 2.0f + 0.5f, y - kSprite / 2.0f + 0.5f);
                // Alpha falls from 1 to 0 over the last four pixels of the radius: 1 at distance
                // 93, 0.5 at 95, 0 at 97. In the corners the distance is about 136, and the clamp
                // turns the negative result into 0.
                const float a = std::clamp((kSprite / 2.0f - d) / 4.0f, 0.0f, 1.0f);
                const auto alpha = static_cast<uint32_t>(a * 255);
                cell[static_cast<size_t>(y) * kSprite + x] = pixel::premultiply(240, 180 - y / 2, 60 + x / 2, alpha);
            }
        sprite = Texture::create(kSprite, kSprite, std::move(cell));
        sprite->retain();
        AutoreleasePool::current().drain();

        // The steps scatter the sprites the same way on every run. The remainders keep x within 0
        // to 525 and y within 50 to 1035, so at scale 1 a sprite lies wholly on the frame; at 1.25
        // some run past the right edge.
        for (int i = 0; i < 30; ++i)
            sprites.push_back({static_cast<float>((i * 137) % (kWidth - kSprite)),
                               static_cast<float>((i * 211) % (kHeight - kSprite - 100) + 50)});
        const char* texts[] = {"스테이지 12", "정답 확인", "힌트 보기", "코인 1,250", "다음 문제", "닫기 시작"};
        // Text, font and size all repeat with i % 6, so the 20 labels are six different ones drawn
        // again at other positions.
        for (int i = 0; i < 20; ++i) {
            TextStyle style;
            style.fontFile = i % 2 ? "fonts/BMJUA_ttf.ttf" : "";
            style.fontSize = 28 + (i % 3) * 6;
            labels.push_back(layoutText(texts[i % 6], style));
            labelPositions.push_back(Vec2(static_cast<float>(20 + (i * 97) % 480), static_cast<float>(60 + i * 58)));
        }
    }
    ~Scene()
    {
        background->release();
        sprite->release();
    }
};

Scene& scene()
{
    // Built on the first call and then shared by all the benchmarks, so both renderers read the
    // same pixels and layouts.
    static Scene instance;
    return instance;
}

AffineTransform rotatedSpriteTransform()
{
    // Read from the last step up: the sprite's centre is moved to the origin, turned there, then
    // placed at (360, 640), the middle of the frame.
    return AffineTransform::translation(360, 640)
        .after(AffineTransform::rotationDegrees(kRotation))
        .after(AffineTransform::translation(-kSprite / 2.0f, -kSprite / 2.0f));
}

// Layers go back to front, and PixmanScene::draw has to follow the same order. spriteScale affects
// only the 30 upright sprites; background, labels and the rotated sprite stay the same.
void drawOurs(Canvas& canvas, float spriteScale)
{
    Scene& s = scene();
    const Rect cell(0, 0, kSprite, kSprite);
    canvas.drawTexture(*s.background, Rect(0, 0, kWidth, kHeight), AffineTransform::identity());
    for (const SpritePlace& p : s.sprites)
        canvas.drawTexture(
            *s.sprite, cell,
            AffineTransform::translation(p.x, p.y).after(AffineTransform::scaling(spriteScale, spriteScale)));
    for (size_t i = 0; i < s.labels.size(); ++i)
        canvas.drawText(s.labels[i], AffineTransform::translation(s.labelPositions[i].x, s.labelPositions[i].y));
    canvas.drawTexture(*s.sprite, cell, rotatedSpriteTransform());
}

// The same layers as pixman images over the same kind of buffer (a8b8g8r8 is
// our R, G, B, A byte order), with the glyph bitmaps as a8 masks prepared
// once, as a glyph cache would.
struct PixmanScene {
    // destination writes straight into this buffer, so it must not be resized while the images
    // exist.
    std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(kWidth) * kHeight);
    pixman_image_t* destination = nullptr;
    pixman_image_t* background = nullptr;
    pixman_image_t* sprite = nullptr;
    pixman_image_t* white = nullptr;
    std::map<const GlyphBitmap*, pixman_image_t*> glyphs;
    // Owns the memory behind the glyph masks. When the outer vector grows, the inner ones are
    // moved and keep their buffers, so the pointers already given to pixman stay valid.
    std::vector<std::vector<uint8_t>> glyphStorage;

    static pixman_image_t* wrap(const Texture& texture)
    {
        // No pixels are copied: the image reads the texture's own memory, with a stride of 4 bytes
        // per pixel. The const_cast only satisfies pixman's signature, since these images serve as
        // sources and are not drawn to.
        return pixman_image_create_bits(PIXMAN_a8b8g8r8, texture.pixelsWide(), texture.pixelsHigh(),
                                        const_cast<uint32_t*>(texture.pixels()), texture.pixelsWide() * 4);
    }

    PixmanScene()
    {
        destination = pixman_image_create_bits(PIXMAN_a8b8g8r8, kWidth, kHeight, frame.data(), kWidth * 4);
        background = wrap(*scene().background);
        sprite = wrap(*scene().sprite);
        const pixman_color_t whiteColor{0xffff, 0xffff, 0xffff, 0xffff};
        white = pixman_image_create_solid_fill(&whiteColor);
        for (const TextLayout& layout : scene().labels)
            for (const PlacedGlyph& g : layout.glyphs) {
                // Labels can share a glyph bitmap; one mask per bitmap is enough.
                if (glyphs.count(g.fill.get()))
                    continue;
                // pixman wants rows padded to 4 bytes.
                const int stride = (g.fill->width + 3) & ~3;
                std::vector<uint8_t> bits(static_cast<size_t>(stride) * g.fill->height);
                // Copied row by row because the source rows are packed at the glyph's width: a 5
                // pixel row goes into an 8 byte one, and the spare bytes stay zero.
                for (int y = 0; y < g.fill->height; ++y)
                    std::copy_n(g.fill->coverage.data() + static_cast<size_t>(y) * g.fill->width, g.fill->width,
                                bits.data() + static_cast<size_t>(y) * stride);
                glyphStorage.push_back(std::move(bits));
                glyphs[g.fill.get()] =
                    pixman_image_create_bits(PIXMAN_a8, g.fill->width, g.fill->height,
                                             reinterpret_cast<uint32_t*>(glyphStorage.back().data()), stride);
            }
    }
    ~PixmanScene()
    {
        // Unref frees the image objects, not the pixels, which belong to the textures, frame and
        // glyphStorage.
        for (auto& entry : glyphs)
            pixman_image_unref(entry.second);
        for (pixman_image_t* image : {destination, background, sprite, white})
            pixman_image_unref(image);
    }

    void draw(float spriteScale)
    {
        Scene& s = scene();
        // SRC replaces the destination, so nothing of the previous iteration's frame remains.
        pixman_image_composite32(PIXMAN_OP_SRC, background, nullptr, destination, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        pixman_transform_t transform;
        if (spriteScale != 1) {
            // pixman transforms map destination to source, hence the inverse: at 1.25 each
            // destination pixel steps 0.8 of a source pixel.
            pixman_transform_init_scale(&transform, pixman_double_to_fixed(1 / spriteScale),
                                        pixman_double_to_fixed(1 / spriteScale));
            pixman_image_set_transform(sprite, &transform);
            pixman_image_set_filter(sprite, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        }
        // Rounded up so the last, partly covered row and column are included: 194 * 1.25 = 242.5
        // gives 243.
        const int size = static_cast<int>(std::ceil(kSprite * spriteScale));
        for (const SpritePlace& p : s.sprites) {
            // Design y counts up from the bottom and pixman rows count down from the top. At scale
            // 1, a sprite at y = 50 starts at row 1280 - 50 - 194 = 1036.
            const int top = kHeight - static_cast<int>(p.y) - size;
            pixman_image_composite32(PIXMAN_OP_OVER, sprite, nullptr, destination, 0, 0, 0, 0, static_cast<int>(p.x),
                                     top, size, size);
        }
        for (size_t i = 0; i < s.labels.size(); ++i) {
            const int left = static_cast<int>(s.labelPositions[i].x);
            const int bottom = kHeight - static_cast<int>(s.labelPositions[i].y);
            // White seen through the coverage mask gives the glyph. g.y is subtracted because it
            // counts upwards from the label's bottom to the bitmap's top row. The constructor made
            // a mask for every glyph in these labels, so the lookup adds no entries.
            for (const PlacedGlyph& g : s.labels[i].glyphs)
                pixman_image_composite32(PIXMAN_OP_OVER, white, glyphs[g.fill.get()], destination, 0, 0, 0, 0,
                                         left + g.x, bottom - g.y, g.fill->width, g.fill->height);
        }
        // The rotated sprite: pixman maps destination pixels back to the source.
        const AffineTransform toPixels = AffineTransform{1, 0, 0, -1, 0, kHeight}.after(rotatedSpriteTransform());
        // Undoes the rotation, then flips y, because the node's space has its origin at the bottom
        // left and the texture's first row is its top: (0, 194) in the node becomes texel row 0.
        const AffineTransform back = AffineTransform{1, 0, 0, -1, 0, kSprite}.after(toPixels.inverted());
        const Rect box = toPixels.applyToRect(Rect(0, 0, kSprite, kSprite));
        // Rounded outwards to take in partly covered pixels. At 37 degrees the box is about 271.7
        // wide around x = 360, so it runs from 224 to 496. Its corners fall outside the sprite,
        // where pixman reads transparent by default.
        const int x0 = static_cast<int>(std::floor(box.minX())), y0 = static_cast<int>(std::floor(box.minY()));
        const int x1 = static_cast<int>(std::ceil(box.maxX())), y1 = static_cast<int>(std::ceil(box.maxY()));
        // pixman's transform works on destination coordinates relative to the
        // composite's origin: fold the box's origin into the translation.
        pixman_transform_t rotation = {{{pixman_double_to_fixed(back.a), pixman_double_to_fixed(back.c),
                                         pixman_double_to_fixed(back.a * x0 + back.c * y0 + back.tx)},
                                        {pixman_double_to_fixed(back.b), pixman_double_to_fixed(back.d),
                                         pixman_double_to_fixed(back.b * x0 + back.d * y0 + back.ty)},
                                        {0, 0, pixman_fixed_1}}};
        pixman_image_set_transform(sprite, &rotation);
        pixman_image_set_filter(sprite, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_composite32(PIXMAN_OP_OVER, sprite, nullptr, destination, 0, 0, 0, 0, x0, y0, x1 - x0, y1 - y0);
        // The next draw uses this same image. At scale 1 it sets no transform of its own, so the
        // rotation would otherwise carry over to the upright sprites.
        pixman_image_set_transform(sprite, nullptr);
        pixman_image_set_filter(sprite, PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
};

void oursFrame(benchmark::State& state, float scale)
{
    Renderer renderer;
    for (auto _ : state) {
        // Marks the frame as changed so that renderFrame draws it again; BM_UnchangedFrame_Ours
        // leaves this call out to time the other case.
        renderer.invalidate();
        renderer.renderFrame([scale](Canvas& canvas) { drawOurs(canvas, scale); });
        benchmark::DoNotOptimize(renderer.frame().pixels());
    }
}

void pixmanFrame(benchmark::State& state, float scale)
{
    // Built before the loop, so wrapping textures and padding glyph masks is not timed.
    PixmanScene pixmanScene;
    for (auto _ : state) {
        pixmanScene.draw(scale);
        benchmark::DoNotOptimize(pixmanScene.frame.data());
    }
}

void BM_FullFrame_Ours(benchmark::State& state)
{
    oursFrame(state, 1);
}
void BM_FullFrame_Pixman(benchmark::State& state)
{
    pixmanFrame(state, 1);
}
void BM_ScaledFrame_Ours(benchmark::State& state)
{
    // Any scale other than 1 makes the sprites go through filtering instead of a plain copy, which
    // is what this pair compares.
    oursFrame(state, 1.25f);
}
void BM_ScaledFrame_Pixman(benchmark::State& state)
{
    pixmanFrame(state, 1.25f);
}

void BM_UnchangedFrame_Ours(benchmark::State& state)
{
    Renderer renderer;
    // Draws the frame once, untimed, so that the timed calls find it already up to date.
    renderer.renderFrame([](Canvas& canvas) { drawOurs(canvas, 1); });
    for (auto _ : state) {
        renderer.renderFrame([](Canvas& canvas) { drawOurs(canvas, 1); });
        benchmark::DoNotOptimize(renderer.frame().pixels());
    }
}

// printRatios looks results up by these function names, so a rename has to be made there too. The
// units change only the console table; the ratios use seconds.
BENCHMARK(BM_FullFrame_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullFrame_Pixman)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaledFrame_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaledFrame_Pixman)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnchangedFrame_Ours)->Unit(benchmark::kNanosecond);

// Remembers each benchmark's time per iteration so the ratios can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The base class still prints the usual table.
        ConsoleReporter::ReportRuns(runs);
        // A run without iterations is skipped, which also avoids dividing by zero. A later run
        // with the same name replaces the earlier time.
        for (const Run& run : runs)
            if (run.iterations > 0)
                m_seconds[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
    }

    void printRatios() const
    {
        auto ratio = [this](const char* a, const char* b) {
            const auto x = m_seconds.find(a), y = m_seconds.find(b);
            // A benchmark left out, for example by a command-line filter, gives NAN, so the line
            // prints as not a number and the other ratios still appear.
            return x == m_seconds.end() || y == m_seconds.end() || y->second == 0 ? NAN : x->second / y->second;
        };
        std::printf("\nfull redraw, ours / pixman:            %.2f (aim: at most 1.5)\n",
                    ratio("BM_FullFrame_Ours", "BM_FullFrame_Pixman"));
        std::printf("sprites scaled 1.25x, ours / pixman:   %.2f (aim: below 1)\n",
                    ratio("BM_ScaledFrame_Ours", "BM_ScaledFrame_Pixman"));
        // Measured against our own full redraw, not pixman, and multiplied by 100 for percent. The
        // aims are only printed: missing one does not change the exit code.
        std::printf("unchanged frame / full redraw:         %.4f%% (aim: below 2%%)\n",
                    100 * ratio("BM_UnchangedFrame_Ours", "BM_FullFrame_Ours"));
    }

private:
    std::map<std::string, double> m_seconds;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // Passing the reporter here is what fills its table, so the ratios can be printed only after
    // this returns.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}

#pragma once

#include "engine/base/AutoreleasePool.h"
#include "engine/image/PixelFormat.h"
#include "engine/image/Texture.h"
#include "engine/render/Canvas.h"

#include <functional>

namespace canvastest {

using engine::AffineTransform;
using engine::Canvas;
using engine::Color4B;
using engine::Texture;

// A texture made from straight-alpha colours, retained for the test's lifetime.
class TestTexture {
public:
    TestTexture(int width, int height, const std::function<Color4B(int x, int y)>& colorAt)
    {
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Color4B c = colorAt(x, y);
                pixels[static_cast<size_t>(y) * width + x] = engine::pixel::premultiply(c.r, c.g, c.b, c.a);
            }
        m_texture = Texture::create(width, height, std::move(pixels));
        m_texture->retain();
        engine::AutoreleasePool::current().drain();
    }
    ~TestTexture() { m_texture->release(); }
    TestTexture(const TestTexture&) = delete;
    TestTexture& operator=(const TestTexture&) = delete;

    const Texture& operator*() const { return *m_texture; }
    engine::Rect whole() const
    {
        return {0, 0, static_cast<float>(m_texture->pixelsWide()), static_cast<float>(m_texture->pixelsHigh())};
    }

private:
    Texture* m_texture = nullptr;
};

inline TestTexture solid(int width, int height, Color4B color)
{
    return TestTexture(width, height, [color](int, int) { return color; });
}

// The pixel that holds design point (x + 0.5, y + 0.5) under the default mapping.
inline Color4B atDesign(const Canvas& canvas, int x, int y)
{
    return canvas.pixelAt(x, canvas.height() - 1 - y);
}

// How a node places its content: position, then rotation, then scale, then
// the anchor point pulled back to the origin.
inline AffineTransform nodeTransform(float x, float y, float anchorX, float anchorY, float width, float height,
                                     float rotation = 0, float scale = 1)
{
    return AffineTransform::translation(x, y)
        .after(AffineTransform::rotationDegrees(rotation))
        .after(AffineTransform::scaling(scale, scale))
        .after(AffineTransform::translation(-anchorX * width, -anchorY * height));
}

constexpr Color4B kClear{0, 0, 0, 0};
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};

} // namespace canvastest

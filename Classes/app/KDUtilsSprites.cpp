// KDUtils' sprite overlap tests: by boxes, by shrunken boxes, and pixel by
// pixel through an off-screen target.
#include "app/KDUtils.h"

#include "engine/image/Texture.h"
#include "engine/render/Canvas.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The whole pixels the two world boxes share inside the window, as a
// half-open range; empty when they only touch or meet off screen.
struct PixelOverlap {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

PixelOverlap overlapInWindow(const engine::Rect& a, const engine::Rect& b)
{
    const engine::Size window = engine::Director::getInstance().getWinSize();
    // Partly covered pixels count: the pictures decide whether they hold anything.
    auto low = [](float v, float high) { return static_cast<int>(std::floor(std::clamp(v, 0.0f, high))); };
    auto high = [](float v, float high) { return static_cast<int>(std::ceil(std::clamp(v, 0.0f, high))); };
    PixelOverlap overlap;
    overlap.x0 = low(std::max(a.minX(), b.minX()), window.width);
    overlap.y0 = low(std::max(a.minY(), b.minY()), window.height);
    overlap.x1 = high(std::min(a.maxX(), b.maxX()), window.width);
    overlap.y1 = high(std::min(a.maxY(), b.maxY()), window.height);
    return overlap;
}

// Where the sprite's picture is opaque, in white, whatever its colour, tint
// or opacity: a dark outline is as solid as a bright fill.
void drawSilhouette(engine::Canvas& canvas, const engine::Sprite& sprite)
{
    const engine::Texture* texture = sprite.getTexture();
    if (!texture)
        return;
    engine::AffineTransform transform = sprite.getNodeToWorldTransform();
    const engine::Size size = sprite.getContentSize();
    if (sprite.isFlippedX())
        transform = transform.after({-1, 0, 0, 1, size.width, 0});
    if (sprite.isFlippedY())
        transform = transform.after({1, 0, 0, -1, 0, size.height});
    canvas.drawTexture(*texture, sprite.getTextureRect(), transform, {255, engine::Color3B::white(), true});
}

bool picturesOverlap(const engine::Sprite& a, const engine::Sprite& b, const PixelOverlap& overlap)
{
    // A plain canvas rather than a RenderTexture node: a check made every
    // frame must neither count as a visual change nor wait for the
    // autorelease pool to free its pixels.
    const int width = overlap.x1 - overlap.x0, height = overlap.y1 - overlap.y0;
    engine::Canvas target(width, height);
    // Only the overlap is drawn: its bottom-left pixel is the target's.
    target.setDesignTransform({1, 0, 0, -1, static_cast<float>(-overlap.x0), static_cast<float>(height + overlap.y0)});
    target.setColorMask({true, false, false, false});
    drawSilhouette(target, a);
    target.setColorMask({false, true, false, false});
    drawSilhouette(target, b);

    const std::vector<unsigned char> pixels = target.readPixels(0, 0, width, height);
    for (size_t i = 0; i + 1 < pixels.size(); i += 4)
        if (pixels[i] != 0 && pixels[i + 1] != 0)
            return true;
    return false;
}

} // namespace

bool KDUtils::areSpritesColliding(engine::Sprite* a, engine::Sprite* b, bool pixelPerfect)
{
    if (!a || !b)
        return false;
    const engine::Rect boxA = a->getWorldBoundingBox();
    const engine::Rect boxB = b->getWorldBoundingBox();
    if (!boxA.intersectsRect(boxB))
        return false;
    if (!pixelPerfect)
        return true;
    const PixelOverlap overlap = overlapInWindow(boxA, boxB);
    return !overlap.empty() && picturesOverlap(*a, *b, overlap);
}

bool KDUtils::intersectsSprite(engine::Sprite* a, engine::Sprite* b, float fa, float fb)
{
    // Also refuses NaN: a division by it would make every comparison false anyway.
    if (!a || !b || !(fa > 0) || !(fb > 0))
        return false;
    const engine::Rect boxA = a->getWorldBoundingBox();
    const engine::Rect boxB = b->getWorldBoundingBox();
    const float reachX = boxA.size.width / fa + boxB.size.width / fb;
    const float reachY = boxA.size.height / fa + boxB.size.height / fb;
    return std::fabs(boxA.midX() - boxB.midX()) <= reachX && std::fabs(boxA.midY() - boxB.midY()) <= reachY;
}

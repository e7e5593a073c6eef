/*
 * Shows a rectangle of a retained texture as a scene node. Loading by path and assigning a texture
 * both end in setTexture(Texture*), which swaps the texture, resets the rectangle to the whole
 * picture and, through setTextureRect, the content size. Drawing reads this stored state, so a
 * smaller rectangle has to be set after the texture, not before it.
 */
#include "engine/scene/Sprite.h"

#include "engine/image/Texture.h"
#include "engine/image/TextureCache.h"
#include "engine/render/Canvas.h"

namespace engine {

Sprite* Sprite::create()
{
    auto* sprite = new Sprite();
    return finishCreate(sprite, sprite->init());
}

Sprite* Sprite::create(const std::string& path)
{
    auto* sprite = new Sprite();
    return finishCreate(sprite, sprite->initWithFile(path));
}

Sprite* Sprite::createWithTexture(Texture* texture)
{
    auto* sprite = new Sprite();
    return finishCreate(sprite, sprite->initWithTexture(texture));
}

Sprite::~Sprite()
{
    if (m_texture)
        m_texture->release();
}

bool Sprite::init()
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithFile(const std::string& path)
{
    init();
    setTexture(path);
    // A missing picture leaves an empty sprite rather than no sprite: the
    // screen keeps its layout and the game never meets a null.
    return true;
}

bool Sprite::initWithTexture(Texture* texture)
{
    init();
    setTexture(texture);
    return true;
}

void Sprite::setTexture(const std::string& path)
{
    Texture* texture = path.empty() ? nullptr : TextureCache::getInstance().addImage(path);
    setTexture(texture);
    // Must come last: the call above has just replaced the path with the texture's own, or cleared
    // it for a null texture.
    m_imagePath = path;
}

void Sprite::setTexture(Texture* texture)
{
    assignRetained(m_texture, texture);
    m_imagePath = texture ? texture->path() : std::string();
    const Size size = texture ? texture->contentSize() : Size();
    setTextureRect(Rect(Vec2(), size));
    noteLookChange();
}

void Sprite::setTextureRect(const Rect& rect)
{
    m_textureRect = rect;
    setContentSize(rect.size);
    noteLookChange();
}

void Sprite::setFlippedX(bool flipped)
{
    if (m_flippedX == flipped)
        return;
    m_flippedX = flipped;
    noteLookChange();
}

void Sprite::setFlippedY(bool flipped)
{
    if (m_flippedY == flipped)
        return;
    m_flippedY = flipped;
    noteLookChange();
}

void Sprite::draw(Canvas& canvas, const AffineTransform& nodeToWorld) const
{
    if (!m_texture)
        return;
    AffineTransform transform = nodeToWorld;
    const Size size = getContentSize();
    // Mirroring alone would put the picture on the far side of the origin, so the shift by the
    // width brings it back: x becomes width - x, and at width 100 the point 30 lands on 70.
    if (m_flippedX)
        transform = transform.after({-1, 0, 0, 1, size.width, 0});
    if (m_flippedY)
        transform = transform.after({1, 0, 0, -1, 0, size.height});
    canvas.drawTexture(*m_texture, m_textureRect, transform, {getDisplayedOpacity(), getDisplayedColor()});
}

} // namespace engine

#include "engine/scene/RenderTexture.h"

#include "engine/image/Image.h"
#include "engine/image/Texture.h"

#include <cassert>
#include <cstdint>

namespace engine {

RenderTexture* RenderTexture::create(int pixelsWide, int pixelsHigh)
{
    // The same bound as a decoded picture: a target is as large as a texture gets.
    if (pixelsWide <= 0 || pixelsHigh <= 0 || pixelsWide > Image::kMaxSide || pixelsHigh > Image::kMaxSide
        || static_cast<int64_t>(pixelsWide) * pixelsHigh > Image::kMaxPixels)
        return nullptr;
    auto* target = new RenderTexture(pixelsWide, pixelsHigh);
    return finishCreate(target, target->init());
}

RenderTexture::RenderTexture(int pixelsWide, int pixelsHigh)
    : m_canvas(pixelsWide, pixelsHigh)
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh)));
    applyDrawState();
}

RenderTexture::~RenderTexture()
{
    if (m_shown)
        m_shown->release();
}

void RenderTexture::setDesignOrigin(Vec2 origin)
{
    m_designOrigin = origin;
    applyDrawState();
}

void RenderTexture::setColorMask(ColorMask mask)
{
    m_colorMask = mask;
    m_canvas.setColorMask(mask);
}

void RenderTexture::applyDrawState()
{
    m_canvas.resetDrawState();
    m_canvas.setColorMask(m_colorMask);
    m_canvas.setDesignTransform(
        {1, 0, 0, -1, -m_designOrigin.x, static_cast<float>(m_canvas.height()) + m_designOrigin.y});
}

void RenderTexture::begin()
{
    assert(!m_drawing && "begin without end");
    // A caller may have pushed clips or changed the mapping on the canvas itself.
    applyDrawState();
    m_drawing = true;
}

void RenderTexture::beginWithClear(Color4B color)
{
    begin();
    clear(color);
}

void RenderTexture::visit(Node* node)
{
    assert(m_drawing && "visit outside begin/end");
    if (!node)
        return;
    const Node* parent = node->getParent();
    node->visit(m_canvas, parent ? parent->getNodeToWorldTransform() : AffineTransform::identity());
}

void RenderTexture::end()
{
    assert(m_drawing && "end without begin");
    m_drawing = false;
    contentChanged();
}

void RenderTexture::clear(Color4B color)
{
    m_canvas.clear(color);
    contentChanged();
}

void RenderTexture::contentChanged()
{
    if (m_shown) {
        m_shown->release();
        m_shown = nullptr;
    }
    // A target used only for read-back (a collision check) must not make the
    // game frame redraw.
    if (isRunning())
        noteVisualChange();
}

const Texture* RenderTexture::shownTexture() const
{
    if (!m_shown) {
        const size_t count = static_cast<size_t>(m_canvas.width()) * m_canvas.height();
        m_shown = Texture::create(m_canvas.width(), m_canvas.height(),
                                  std::vector<uint32_t>(m_canvas.pixels(), m_canvas.pixels() + count));
        m_shown->retain();
    }
    return m_shown;
}

void RenderTexture::draw(Canvas& canvas, const AffineTransform& nodeToWorld) const
{
    // Drawing a target into itself would read the pixels it is writing.
    if (&canvas == &m_canvas)
        return;
    const Texture* picture = shownTexture();
    canvas.drawTexture(*picture, Rect(Vec2(), picture->contentSize()), nodeToWorld,
                       {getDisplayedOpacity(), getDisplayedColor()});
}

} // namespace engine

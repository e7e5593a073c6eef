/*
 * Fills a rectangle with the node's displayed colour and opacity. The colour given at creation is
 * split into the node's colour and opacity, so later setColor, setOpacity and cascades from the
 * parent change the fill too.
 */
#include "engine/scene/LayerColor.h"

#include "engine/render/Canvas.h"
#include "engine/scene/Director.h"

namespace engine {

LayerColor* LayerColor::create(Color4B color)
{
    auto* layer = new LayerColor();
    return finishCreate(layer, layer->initWithColor(color));
}

LayerColor* LayerColor::create(Color4B color, float width, float height)
{
    auto* layer = new LayerColor();
    return finishCreate(layer, layer->initWithColor(color, width, height));
}

bool LayerColor::initWithColor(Color4B color)
{
    const Size window = Director::getInstance().getWinSize();
    return initWithColor(color, window.width, window.height);
}

bool LayerColor::initWithColor(Color4B color, float width, float height)
{
    // Sets the anchor and the window size; the size is then replaced by the one asked for.
    if (!Layer::init())
        return false;
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    return true;
}

Color4B LayerColor::getFillColor() const
{
    return Color4B(getDisplayedColor(), getDisplayedOpacity());
}

void LayerColor::draw(Canvas& canvas, const AffineTransform& nodeToWorld) const
{
    // Alpha is 255 here because the opacity is passed separately; getFillColor puts both into one
    // value.
    canvas.fillRect(getContentSize(), nodeToWorld, Color4B(getDisplayedColor(), 255), getDisplayedOpacity());
}

} // namespace engine

/*
 * Keeps the enabled and pressed state of a menu entry, runs its callback, and shows the picture
 * that fits the state. The base class holds the two flags; the image class overrides the methods
 * that change them, calls the base first and then picks the visible picture again. The pictures
 * are all children at once, and only their visibility changes.
 */
#include "engine/scene/ui/MenuItem.h"

#include "engine/scene/Sprite.h"

namespace engine {

MenuItem::MenuItem()
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

void MenuItem::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // A disabled item is not left pressed, so enabling it again in the middle of a touch does not
    // bring back the pressed look.
    if (!enabled)
        m_selected = false;
    noteLookChange();
}

void MenuItem::selected()
{
    m_selected = true;
}

void MenuItem::unselected()
{
    m_selected = false;
}

void MenuItem::activate()
{
    if (!m_enabled || !m_callback)
        return;
    // The callback may remove this item (a popup closing itself) or replace
    // its own callback; both stay alive until it returns.
    retain();
    // A copy is run because setCallback, called from inside the callback, would destroy the
    // function object while it is executing.
    Callback callback = m_callback;
    callback(this);
    release();
}

// --- MenuItemImage ---

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     Callback callback)
{
    return create(normalImage, selectedImage, std::string(), std::move(callback));
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, Callback callback)
{
    auto* item = new MenuItemImage();
    return finishCreate(item, item->initWithImages(normalImage, selectedImage, disabledImage, std::move(callback)));
}

bool MenuItemImage::initWithImages(const std::string& normal, const std::string& selected, const std::string& disabled,
                                   Callback callback)
{
    setCallback(std::move(callback));
    setNormalImage(Sprite::create(normal));
    if (!selected.empty())
        setSelectedImage(Sprite::create(selected));
    if (!disabled.empty())
        setDisabledImage(Sprite::create(disabled));
    return true;
}

void MenuItemImage::replaceImage(Sprite*& slot, Sprite* sprite)
{
    // Setting the same sprite again must stop here: removing it could drop its last reference just
    // before it is added back.
    if (slot == sprite)
        return;
    if (slot)
        removeChild(slot, true);
    slot = sprite;
    if (sprite) {
        // With the anchor and position both at zero, the picture's lower left corner lies on that
        // of the item.
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(Vec2(0, 0));
        addChild(sprite);
    }
}

void MenuItemImage::setNormalImage(Sprite* sprite)
{
    replaceImage(m_normal, sprite);
    // Only the normal picture sets the size. If it is 120 by 40 and the selected one 130 by 44,
    // the item stays 120 by 40. Null gives an empty size.
    setContentSize(sprite ? sprite->getContentSize() : Size());
    updateShownImage();
}

void MenuItemImage::setSelectedImage(Sprite* sprite)
{
    replaceImage(m_selectedImage, sprite);
    updateShownImage();
}

void MenuItemImage::setDisabledImage(Sprite* sprite)
{
    replaceImage(m_disabled, sprite);
    updateShownImage();
}

Sprite* MenuItemImage::getShownImage() const
{
    // Disabled is tested before selected, so it wins when both flags are set. A state without its
    // own picture falls through to the normal one, which may itself be null.
    if (!isEnabled() && m_disabled)
        return m_disabled;
    if (isSelected() && m_selectedImage)
        return m_selectedImage;
    return m_normal;
}

std::string MenuItemImage::getImagePath() const
{
    Sprite* shown = getShownImage();
    return shown ? shown->getImagePath() : std::string();
}

void MenuItemImage::updateShownImage()
{
    Sprite* shown = getShownImage();
    for (Sprite* sprite : {m_normal, m_selectedImage, m_disabled}) {
        if (sprite)
            sprite->setVisible(sprite == shown);
    }
}

void MenuItemImage::setEnabled(bool enabled)
{
    // The base call comes first, because updateShownImage reads the flag that it changes.
    MenuItem::setEnabled(enabled);
    updateShownImage();
}

void MenuItemImage::selected()
{
    MenuItem::selected();
    updateShownImage();
}

void MenuItemImage::unselected()
{
    MenuItem::unselected();
    updateShownImage();
}

} // namespace engine

#pragma once

#include "engine/scene/Node.h"

#include <functional>
#include <string>

namespace engine {

class Sprite;

// An entry of a Menu. The menu tracks the touch; the item shows whether it
// is pressed and runs its callback when activated. Menu items cascade their
// opacity and colour to their children (a button's label fades with it).
class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    const char* typeName() const override { return "MenuItem"; }

    void setCallback(Callback callback) { m_callback = std::move(callback); }

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    bool isSelected() const { return m_selected; }

    // The pressed look on and off.
    virtual void selected();
    virtual void unselected();
    // Runs the callback. The item and its menu stay alive until it returns,
    // even when the callback removes them.
    virtual void activate();

protected:
    MenuItem();

private:
    Callback m_callback;
    bool m_enabled = true;
    bool m_selected = false;
};

// A menu item of up to three pictures: normal, selected (pressed) and
// disabled. Without a selected or disabled picture it shows the normal one.
// Its content size is the normal picture's.
class MenuItemImage : public MenuItem {
public:
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 Callback callback = nullptr);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, Callback callback = nullptr);

    // The path of the picture now shown.
    std::string getImagePath() const override;

    void setNormalImage(Sprite* sprite);
    void setSelectedImage(Sprite* sprite);
    void setDisabledImage(Sprite* sprite);
    Sprite* getNormalImage() const { return m_normal; }
    Sprite* getSelectedImage() const { return m_selectedImage; }
    Sprite* getDisabledImage() const { return m_disabled; }
    // The picture now shown.
    Sprite* getShownImage() const;

    void setEnabled(bool enabled) override;
    void selected() override;
    void unselected() override;

private:
    MenuItemImage() = default;
    bool initWithImages(const std::string& normal, const std::string& selected, const std::string& disabled,
                        Callback callback);
    void replaceImage(Sprite*& slot, Sprite* sprite);
    void updateShownImage();

    // Children of the item; these pointers do not own.
    Sprite* m_normal = nullptr;
    Sprite* m_selectedImage = nullptr;
    Sprite* m_disabled = nullptr;
};

} // namespace engine

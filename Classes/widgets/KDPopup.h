#pragma once

#include "widgets/KDPopupDelegate.h"

#include "engine/scene/LayerColor.h"

#include <string>

namespace engine {
class MenuItemImage;
class Ref;
class Sprite;
} // namespace engine

// The game's question box: a dimmed full-window layer with a framed panel, a
// title, a wrapped message and two buttons or one. It neither swallows
// touches nor adds itself anywhere: the owner shows it, adds it to its layer
// with a high z-order and keeps its own buttons disabled until the answer.
// A button press removes the popup first and then tells the delegate.
class KDPopup : public engine::LayerColor {
public:
    static KDPopup* create();
    bool init() override;

    // The caption of a popup button, centred on it in the popups' blue; the
    // start popups' buttons use it too.
    static void addButtonCaption(engine::MenuItemImage* button, const std::string& text);

    // Two buttons: left answers onKDPopupCancel, right answers onKDPopupOk.
    void show(const std::string& title, const std::string& message, const std::string& leftLabel,
              const std::string& rightLabel, KDPopupDelegate* delegate, int tag);
    // One button, answered by onKDPopupDone.
    void show(const std::string& title, const std::string& message, const std::string& buttonLabel,
              KDPopupDelegate* delegate, int tag);

    void leftBtnCallBack(engine::Ref* sender);
    void rightBtnCallBack(engine::Ref* sender);
    void doneBtnCallBack(engine::Ref* sender);

    int getPopupTag() const { return m_popupTag; }

protected:
    KDPopup() = default;

private:
    enum class Answer { Ok, Cancel, Done };

    engine::Sprite* buildPanel(const std::string& title, const std::string& message, KDPopupDelegate* delegate,
                               int tag);
    void answer(Answer which);

    KDPopupDelegate* m_delegate = nullptr; // not owned; the owner outlives the popup
    float m_winWidth = 0;
    float m_winHeight = 0;
    int m_popupTag = 0;
};

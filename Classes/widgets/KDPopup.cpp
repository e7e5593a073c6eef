/*
 * Builds a dimming layer the size of the window with a centred panel of title, message and one or
 * two buttons, and reports which button was pressed. Both `show` overloads have `buildPanel` store
 * the delegate and tag and lay out the texts, then add their own buttons to the panel it returns.
 * Each button handler ends in `answer`, which removes the popup and then calls the delegate with
 * the tag. `create` alone gives just the backdrop, so a `show` call has to follow.
 */
#include "widgets/KDPopup.h"

#include "app/KDLabelFit.h"
#include "app/KDSceneParts.h"
#include "app/KDUtils.h"

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"

namespace {

// An alpha of 190 out of 255 leaves the screen behind faintly visible, at about a quarter of its
// strength.
const engine::Color4B kBackdrop(0, 0, 0, 190);
const engine::Color4B kButtonTextColor(0, 122, 255, 255);
const engine::Color4B kBlack(0, 0, 0, 255);

// Title and message may come from the server: each stays in its band of the
// panel, the title above the message, the message above the buttons.
constexpr float kTitleFontSize = 33;
const engine::Size kTitleArea(500, 44);
constexpr float kTitleMinFontSize = 20;
constexpr float kMessageFontSize = 27;
// Centred at y 180, this band runs from 100 to 260, while the title's runs from 40 to 84 below the
// panel's top edge. They stay apart on a panel at least 344 high, so a change to either height or
// position needs both checked.
const engine::Size kMessageArea(456, 160);
constexpr float kMessageMinFontSize = 18;

} // namespace

KDPopup* KDPopup::create()
{
    auto* popup = new KDPopup();
    return engine::finishCreate(popup, popup->init());
}

bool KDPopup::init()
{
    if (!engine::LayerColor::initWithColor(kBackdrop))
        return false;
    setClassName("KDPopup");
    const engine::Size win = engine::Director::getInstance().getWinSize();
    m_winWidth = win.width;
    m_winHeight = win.height;
    return true;
}

// Returns the panel so that the caller can place buttons in the panel's own coordinates. Each call
// adds another panel and overwrites the delegate and tag, so one popup takes one `show` call.
engine::Sprite* KDPopup::buildPanel(const std::string& title, const std::string& message, KDPopupDelegate* delegate,
                                    int tag)
{
    m_delegate = delegate;
    m_popupTag = tag;

    auto* panel = engine::Sprite::create("images/popup_bg.png");
    panel->setPosition(m_winWidth / 2, m_winHeight / 2);
    addChild(panel);
    const engine::Size panelSize = panel->getContentSize();

    // Starts empty because `setTextWithin` supplies the text, together with the largest and
    // smallest font size it may use.
    auto* titleLabel = engine::Label::createWithSystemFont("", "", kTitleFontSize, engine::Size(),
                                                           engine::TextHAlignment::Center, engine::TextVAlignment::Top);
    KDLabelFit::setTextWithin(titleLabel, title, kTitleArea, kTitleFontSize, kTitleMinFontSize,
                              KDLabelFit::TextLines::One);
    // Anchored at its top edge, so a title set in a smaller font still begins 40 below the panel's
    // top.
    titleLabel->setAnchorPoint(engine::Vec2(0.5f, 1));
    titleLabel->setTextColor(kBlack);
    titleLabel->enableOutline(kBlack, 1);
    titleLabel->setPosition(panelSize.width / 2, panelSize.height - 40);
    panel->addChild(titleLabel);

    auto* messageLabel =
        engine::Label::createWithSystemFont("", "", kMessageFontSize, engine::Size(kMessageArea.width, 0),
                                            engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    KDLabelFit::setTextWithin(messageLabel, message, kMessageArea, kMessageFontSize, kMessageMinFontSize);
    // Anchored at its middle, so a short message sits centred in the band instead of hanging from
    // its top.
    messageLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    messageLabel->setTextColor(kBlack);
    messageLabel->setPosition(panelSize.width / 2, 180);
    panel->addChild(messageLabel);
    return panel;
}

// The sides have fixed meanings whatever their labels say: left reports cancel and right reports
// ok. The declining text therefore belongs in `leftLabel`.
void KDPopup::show(const std::string& title, const std::string& message, const std::string& leftLabel,
                   const std::string& rightLabel, KDPopupDelegate* delegate, int tag)
{
    engine::Sprite* panel = buildPanel(title, message, delegate, tag);
    const float panelWidth = panel->getContentSize().width;

    auto* left = engine::MenuItemImage::create("images/popup_btn_left_n.png", "images/popup_btn_left_s.png",
                                               [this](engine::Ref* sender) { leftBtnCallBack(sender); });
    const engine::Size leftSize = left->getContentSize();
    left->setPosition(leftSize.width / 2, leftSize.height / 2);

    auto* right = engine::MenuItemImage::create("images/popup_btn_right_n.png", "images/popup_btn_right_s.png",
                                                [this](engine::Ref* sender) { rightBtnCallBack(sender); });
    const engine::Size rightSize = right->getContentSize();
    // Half a button in from the right edge makes it flush with the corner: on a panel 500 wide, a
    // button 250 wide is centred at x 375.
    right->setPosition(panelWidth - rightSize.width / 2, rightSize.height / 2);

    auto* menu = engine::Menu::create({left, right});
    // With the menu at the panel's origin, the button positions above count from the panel's
    // bottom left corner.
    menu->setPosition(0, 0);
    panel->addChild(menu);

    KDPopup::addButtonCaption(left, leftLabel);
    KDPopup::addButtonCaption(right, rightLabel);
}

// The single button reports done, not ok, so a delegate has to handle that answer separately.
void KDPopup::show(const std::string& title, const std::string& message, const std::string& buttonLabel,
                   KDPopupDelegate* delegate, int tag)
{
    engine::Sprite* panel = buildPanel(title, message, delegate, tag);

    auto* done = engine::MenuItemImage::create("images/popup_btn_n.png", "images/popup_btn_s.png",
                                               [this](engine::Ref* sender) { doneBtnCallBack(sender); });
    done->setPosition(panel->getContentSize().width / 2, done->getContentSize().height / 2);

    auto* menu = engine::Menu::create({done});
    menu->setPosition(0, 0);
    panel->addChild(menu);

    KDPopup::addButtonCaption(done, buttonLabel);
}

void KDPopup::leftBtnCallBack(engine::Ref*)
{
    answer(Answer::Cancel);
}

void KDPopup::rightBtnCallBack(engine::Ref*)
{
    answer(Answer::Ok);
}

void KDPopup::doneBtnCallBack(engine::Ref*)
{
    answer(Answer::Done);
}

// The delegate is called last, when the popup has already left its parent, so it can put up
// another popup from its callback. The switch reads only the parameter and the local copies.
void KDPopup::answer(Answer which)
{
    KDUtils::playEffect("sounds/sound_btn_click.mp3");

    // The parent may free the popup as it is removed: nothing of it is read after.
    KDPopupDelegate* delegate = m_delegate;
    const int tag = m_popupTag;
    removeFromParent();
    // Without a delegate the press simply closes the popup.
    if (!delegate)
        return;
    switch (which) {
    case Answer::Ok:
        delegate->onKDPopupOk(tag);
        break;
    case Answer::Cancel:
        delegate->onKDPopupCancel(tag);
        break;
    case Answer::Done:
        delegate->onKDPopupDone(tag);
        break;
    }
}

// The caption is a child of the button, so it moves with it. Its font size is fixed at 30 with no
// fitting to the width, unlike the title and message, so callers need to pass short labels.
void KDPopup::addButtonCaption(engine::MenuItemImage* button, const std::string& text)
{
    const engine::Size size = button->getContentSize();
    auto* label = engine::Label::createWithSystemFont(text, "", 30, engine::Size(), engine::TextHAlignment::Center,
                                                      engine::TextVAlignment::Center);
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->setTextColor(kButtonTextColor);
    label->setPosition(size.width / 2, size.height / 2);
    button->addChild(label);
}

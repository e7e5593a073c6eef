/*
 * Turns one touch at a time into reports to the callback and shows the picture that fits the
 * button's state. m_tracking is set from the touch landing until it ends; m_touchTaken marks a
 * touch that has been taken from the button. The enclosing scroll view is offered each phase, and
 * once it takes the touch the button reports Cancelled and from then on just forwards. Listening
 * is attached in onEnter and detached in onExit.
 */
#include "engine/scene/ui/Button.h"

#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/events/EventListener.h"
#include "engine/scene/ui/ScrollView.h"

namespace engine {

Button* Button::create()
{
    return create(std::string());
}

Button* Button::create(const std::string& normalImage, const std::string& pressedImage,
                       const std::string& disabledImage)
{
    auto* button = new Button();
    return finishCreate(button, button->initWithImages(normalImage, pressedImage, disabledImage));
}

bool Button::initWithImages(const std::string& normal, const std::string& pressed, const std::string& disabled)
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    loadTextures(normal, pressed, disabled);

    return true;
}

Button::~Button() {}

void Button::loadTextures(const std::string& normalImage, const std::string& pressedImage,
                          const std::string& disabledImage)
{
    auto replace = [this](Sprite*& slot, const std::string& path) {
        if (slot) {
            // The child is removed before the slot is cleared or refilled, as removal may free the
            // sprite. An empty path leaves the slot null.
            removeChild(slot, true);
            slot = nullptr;
        }
        if (path.empty())
            return;
        slot = Sprite::create(path);
        slot->setAnchorPoint(Vec2(0, 0));
        // At z -1 the picture lies behind children added at 0, such as a caption.
        addChild(slot, -1);
    };
    replace(m_normal, normalImage);
    replace(m_pressed, pressedImage);
    replace(m_disabled, disabledImage);
    setContentSize(m_normal ? m_normal->getContentSize() : Size());
    updateShownImage();
}

std::string Button::getImagePath() const
{
    for (Sprite* sprite : {m_normal, m_pressed, m_disabled}) {
        if (sprite && sprite->isVisible())
            return sprite->getImagePath();
    }
    return {};
}

void Button::updateShownImage()
{
    // Falls back to the normal picture when the one for the state is missing, so a disabled button
    // without a disabled picture looks normal.
    Sprite* shown = m_normal;
    if (!m_enabled && m_disabled)
        shown = m_disabled;
    else if (m_enabled && m_highlighted && m_pressed)
        shown = m_pressed;
    for (Sprite* sprite : {m_normal, m_pressed, m_disabled}) {
        if (sprite)
            sprite->setVisible(sprite == shown);
    }
}

void Button::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // A touch in progress stays tracked; its lift is then reported as Cancelled, because
    // onTouchEnded checks m_enabled.
    if (!enabled)
        m_highlighted = false;
    updateShownImage();
}

void Button::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    updateShownImage();
}

void Button::setSwallowTouches(bool swallow)
{
    m_touches.setSwallowTouches(swallow);
}

void Button::onEnter()
{
    Node::onEnter();
    m_touches.attach();
}

void Button::onExit()
{
    m_touches.detach();
    // With this left set, onTouchBegan would refuse touches after the button is entered again.
    m_tracking = false;
    m_touchTaken = false;
    setHighlighted(false);
    Node::onExit();
}

void Button::report(TouchEventType type)
{
    if (!m_callback)
        return;
    // The callback may remove this button; it lives until the call returns.
    retain();
    // A copy, so that the running function survives a callback that sets another one on the
    // button.
    TouchCallback callback = m_callback;
    callback(this, type);
    release();
}

bool Button::offerToScrollView(TouchPhase phase, const Touch& touch)
{
    // Looked up at each call, so no pointer to the scroll view is kept. Without one the answer is
    // false and the button keeps the touch.
    ScrollView* scrollView = ScrollView::enclosing(this);
    return scrollView && scrollView->interceptTouch(phase, touch);
}

bool Button::onTouchBegan(const Touch& touch)
{
    // A second finger is refused while the first is tracked.
    if (!m_enabled || m_tracking || !hitTest(touch.location))
        return false;
    m_tracking = true;
    m_touchTaken = false;
    m_touchBegan = m_touchMoved = touch.location;
    setHighlighted(true);
    // The answer is not used, as the button claims the touch either way.
    offerToScrollView(TouchPhase::Began, touch);
    report(TouchEventType::Began);
    return true;
}

void Button::onTouchMoved(const Touch& touch)
{
    if (!m_tracking)
        return;
    m_touchMoved = touch.location;
    if (m_touchTaken) {
        offerToScrollView(TouchPhase::Moved, touch);
        return;
    }
    if (offerToScrollView(TouchPhase::Moved, touch)) {
        cancelTrackedTouch();
        return;
    }
    // The highlight follows the finger off the button and back on, while Moved is reported in both
    // cases.
    setHighlighted(hitTest(touch.location));
    report(TouchEventType::Moved);
}

void Button::onTouchEnded(const Touch& touch)
{
    if (!m_tracking)
        return;
    m_touchEnded = touch.location;
    offerToScrollView(TouchPhase::Ended, touch);
    // Read before the reset, and the reset comes before the report, so the callback finds a button
    // with no touch in progress.
    const bool taken = m_touchTaken;
    m_tracking = false;
    m_touchTaken = false;
    setHighlighted(false);
    if (taken)
        return; // already reported as cancelled
    // Ended means lifted on an enabled button, so a listener can treat it as a click.
    report(m_enabled && hitTest(touch.location) ? TouchEventType::Ended : TouchEventType::Cancelled);
}

void Button::onTouchCancelled(const Touch& touch)
{
    if (!m_tracking)
        return;
    m_touchEnded = touch.location;
    offerToScrollView(TouchPhase::Cancelled, touch);
    const bool taken = m_touchTaken;
    m_tracking = false;
    m_touchTaken = false;
    setHighlighted(false);
    if (!taken)
        report(TouchEventType::Cancelled);
}

void Button::cancelTrackedTouch()
{
    // The second test keeps Cancelled to one report per touch. m_tracking stays set, so the
    // remaining moves and the end still reach the scroll view.
    if (!m_tracking || m_touchTaken)
        return;
    m_touchTaken = true;
    setHighlighted(false);
    report(TouchEventType::Cancelled);
}

} // namespace engine

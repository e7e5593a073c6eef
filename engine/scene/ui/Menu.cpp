/*
 * Follows one touch at a time from the item it began on to its end, and activates that item if the
 * touch also ends there. onTouchBegan picks and presses the item, onTouchMoved drops and restores
 * the pressed look, and onTouchEnded clears the state before the callback runs. Each phase is also
 * offered to a scroll view around the menu. Once that view turns the touch into a drag, the touch
 * can no longer activate the item.
 */
#include "engine/scene/ui/Menu.h"

#include "engine/scene/Director.h"
#include "engine/scene/events/EventListener.h"
#include "engine/scene/ui/MenuItem.h"
#include "engine/scene/ui/ScrollView.h"

namespace engine {

Menu* Menu::create()
{
    return createWithArray(RefVector<MenuItem>());
}

Menu* Menu::create(std::initializer_list<MenuItem*> items)
{
    RefVector<MenuItem> list;
    for (MenuItem* item : items) {
        // Null entries are skipped, so a caller may list an item it does not have.
        if (item)
            list.pushBack(item);
    }
    return createWithArray(list);
}

Menu* Menu::createWithArray(const RefVector<MenuItem>& items)
{
    auto* menu = new Menu();
    return finishCreate(menu, menu->initWithItems(items));
}

bool Menu::initWithItems(const RefVector<MenuItem>& items)
{
    if (!Layer::init())
        return false;
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    for (MenuItem* item : items)
        addChild(item);

    return true;
}

Menu::~Menu()
{
    if (m_trackedItem)
        m_trackedItem->release();
}

void Menu::addItem(MenuItem* item)
{
    addChild(item);
}

void Menu::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    noteLookChange();
}

void Menu::onEnter()
{
    Layer::onEnter();
    m_touches.attach();
}

void Menu::onExit()
{
    m_touches.detach();
    // The menu can leave in the middle of a touch. Without this reset the item would stay
    // retained, and m_tracking would make onTouchBegan refuse every later touch.
    setTrackedItem(nullptr);
    m_tracking = false;
    Layer::onExit();
}

MenuItem* Menu::itemAt(Vec2 worldPoint) const
{
    const auto& children = getChildren();
    // Goes from the last child to the first, so of two overlapping items the later one gets the
    // touch. Hidden and disabled items are passed over and do not block an item beneath them.
    for (size_t i = children.size(); i-- > 0;) {
        auto* item = dynamic_cast<MenuItem*>(children[i]);
        if (item && item->isVisible() && item->isEnabled() && item->hitTest(worldPoint))
            return item;
    }
    return nullptr;
}

void Menu::setTrackedItem(MenuItem* item)
{
    // The look is taken off while m_trackedItem still holds its reference, because m_pressedItem
    // does not own the item.
    if (m_pressedItem && m_pressedItem != item)
        m_pressedItem->unselected();
    m_pressedItem = nullptr;
    assignRetained(m_trackedItem, item);
}

bool Menu::offerToScrollView(TouchPhase phase, const Touch& touch)
{
    ScrollView* scrollView = ScrollView::enclosing(this);
    return scrollView && scrollView->interceptTouch(phase, touch);
}

bool Menu::onTouchBegan(const Touch& touch)
{
    if (!m_enabled || m_tracking || !isShown())
        return false;
    MenuItem* item = itemAt(touch.location);
    if (!item)
        return false;
    m_tracking = true;
    m_touchTaken = false;
    setTrackedItem(item);
    item->selected();
    m_pressedItem = item;
    // The result is not needed: interceptTouch returns false for Began, but it records the point
    // from which the drag is measured.
    offerToScrollView(TouchPhase::Began, touch);
    return true;
}

void Menu::onTouchMoved(const Touch& touch)
{
    if (!m_tracking)
        return;
    if (m_touchTaken) {
        offerToScrollView(TouchPhase::Moved, touch);
        return;
    }
    if (offerToScrollView(TouchPhase::Moved, touch)) {
        cancelTrackedTouch();
        return;
    }
    // Off the item the look lets go; back on it, it is pressed again.
    const bool onItem = m_trackedItem && itemAt(touch.location) == m_trackedItem;
    if (onItem && !m_pressedItem) {
        m_trackedItem->selected();
        m_pressedItem = m_trackedItem;
    } else if (!onItem && m_pressedItem) {
        m_pressedItem->unselected();
        m_pressedItem = nullptr;
    }
}

void Menu::onTouchEnded(const Touch& touch)
{
    if (!m_tracking)
        return;
    offerToScrollView(TouchPhase::Ended, touch);
    MenuItem* item = m_touchTaken ? nullptr : m_trackedItem;
    // Worked out before the state is cleared. The menu or the item may have been disabled or
    // hidden since the touch began, so both are tested again.
    const bool activates = item && m_enabled && itemAt(touch.location) == item;
    // Keep the item (and the menu, which the item's callback may remove)
    // alive past the tracking state.
    retain();
    if (item)
        item->retain();
    // The state is reset before activate, so a callback that removes the menu finds no touch in
    // progress.
    m_tracking = false;
    m_touchTaken = false;
    setTrackedItem(nullptr);
    if (item) {
        item->unselected();
        if (activates)
            item->activate();
        item->release();
    }
    release();
}

void Menu::onTouchCancelled(const Touch& touch)
{
    if (!m_tracking)
        return;
    offerToScrollView(TouchPhase::Cancelled, touch);
    m_tracking = false;
    m_touchTaken = false;
    setTrackedItem(nullptr);
}

void Menu::cancelTrackedTouch()
{
    if (m_pressedItem) {
        m_pressedItem->unselected();
        m_pressedItem = nullptr;
    }
    // m_tracking and m_trackedItem stay set until the touch ends, so its later moves still reach
    // the scroll view.
    m_touchTaken = true;
}

} // namespace engine

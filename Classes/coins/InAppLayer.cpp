/*
 * Builds the coin shop as a dark overlay with one menu holding the close item and a column of
 * packs. A tap on a pack switches that menu off, waits briefly and then hands the pack's index to
 * the Java side, while a timer switches the menu on again. Closing removes the layer first and
 * tells the delegate afterwards, so the delegate must not expect the shop to be there still.
 */
#include "coins/InAppLayer.h"

#include "app/KDEnvironment.h"
#include "app/KDSceneParts.h"
#include "app/KDUtils.h"
#include "coins/InAppLayerDelegate.h"

#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/CompositeActions.h"
#include "engine/scene/actions/InstantActions.h"
#include "engine/scene/actions/IntervalActions.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"

using KDSceneParts::kClickSound;

namespace {

constexpr const char* kRestKey = "shopButtonsRest";

struct PackImages {
    const char* normal;
    const char* selected;
};
// The position in this table is the pack index sent to the store. Raising kPackCount without
// adding rows would leave null image names at the end.
constexpr PackImages kPackImages[InAppLayer::kPackCount] = {
    {"images/shop/shop_1_btn_n.png", "images/shop/shop_1_btn_s.png"},
    {"images/shop/shop_2_btn_n.png", "images/shop/shop_2_btn_s.png"},
    {"images/shop/shop_3_btn_n.png", "images/shop/shop_3_btn_s.png"},
    {"images/shop/shop_4_btn_n.png", "images/shop/shop_4_btn_s.png"},
    {"images/shop/shop_5_btn_n.png", "images/shop/shop_5_btn_s.png"},
};

} // namespace

InAppLayer* InAppLayer::create()
{
    auto* layer = new InAppLayer();
    return engine::finishCreate(layer, layer->init());
}

InAppLayer* InAppLayer::openOn(engine::Node* host, InAppLayerDelegate* delegate, KDButtonSwitchable* hostButtons,
                               int screenCode, InAppLayer* previous, int zOrder)
{
    KDEnvironment::getInstance()->setCurSceneScreen(screenCode);
    // The old shop goes without its delegate being told, so the host's close handling does not run
    // between the two shops.
    if (previous)
        previous->removeFromParent();
    InAppLayer* layer = create();
    layer->setDelegate(delegate);
    host->addChild(layer, zOrder);
    if (hostButtons)
        hostButtons->buttonDisable();
    return layer;
}

bool InAppLayer::init()
{
    if (!engine::LayerColor::initWithColor({0, 0, 0, 190}))
        return false;
    setClassName("InAppLayer");
    const engine::Size win = engine::Director::getInstance().getWinSize();

    engine::Sprite* background = engine::Sprite::create("images/shop/shop_bg.png");
    background->setPosition(win.width / 2, win.height / 2);
    addChild(background);

    auto* close = engine::MenuItemImage::create("images/notice_image_dialog_close_btn_n.png",
                                                "images/notice_image_dialog_close_btn_s.png",
                                                [this](engine::Ref* sender) { btnCloseCallBack(sender); });
    close->setAnchorPoint(engine::Vec2(1, 1));
    close->setPosition(win.width - 14, win.height - 14);
    engine::RefVector<engine::MenuItem> items;
    items.pushBack(close);

    // The packs hang from their top edges in a centred column, each a gap
    // below the one above; pack 1's bottom lies 341 below the window's top.
    float bottom = win.height - kFirstPackBottomFromTop + kPackGap;
    for (int pack = 0; pack < kPackCount; ++pack) {
        const PackImages& images = kPackImages[pack];
        // `pack` is captured by value, so each item keeps its own index after the loop has moved
        // on.
        auto* item = engine::MenuItemImage::create(
            images.normal, images.selected, [this, pack](engine::Ref* sender) { btnInAppCallBack(sender, pack); });
        item->setAnchorPoint(engine::Vec2(0.5f, 1));
        const float height = item->getContentSize().height;
        // The first pack is placed by its bottom edge, the others by their top. In a window 1280
        // high with images 150 high, pack index 0 has its top at 1280 - 341 + 150 = 1089 and its
        // bottom at 939; index 1 then starts at 939 - 26 = 913.
        const float top = pack == 0 ? win.height - kFirstPackBottomFromTop + height : bottom - kPackGap;
        item->setPosition(win.width / 2, top);
        bottom = top - height;
        items.pushBack(item);
    }

    m_menu = engine::Menu::createWithArray(items);
    m_menu->setPosition(0, 0);
    addChild(m_menu);
    return true;
}

void InAppLayer::btnCloseCallBack(engine::Ref*)
{
    // The back key calls this directly and so bypasses the menu; without the check it could close
    // the shop during the rest after a pack tap.
    if (!m_menu->isEnabled())
        return;
    KDUtils::playEffect(kClickSound);
    // Removing the layer may free it: the delegate is read first.
    InAppLayerDelegate* delegate = m_delegate;
    removeFromParent();
    if (delegate)
        delegate->onInAppLayerClose();
}

void InAppLayer::btnInAppCallBack(engine::Ref*, int pack)
{
    buttonDisable();
    KDUtils::playEffect(kClickSound);
    // The action belongs to this layer, like the timer below. The store opens after 0.1 seconds,
    // well inside the one-second rest, so the menu is still off at that moment.
    runAction(engine::Sequence::create({
        engine::DelayTime::create(0.1f),
        engine::CallFunc::create([this, pack]() { btnActionCallBack(this, pack); }),
    }));
    // Timers stop with the layer, so a shop closed meanwhile is not touched.
    scheduleOnce([this](float) { buttonEnable(); }, kButtonRestSeconds, kRestKey);
}

void InAppLayer::btnActionCallBack(engine::Node*, int pack)
{
    KDEnvironment::JniShowInApp(pack);
}

void InAppLayer::buttonEnable()
{
    m_menu->setEnabled(true);
}

void InAppLayer::buttonDisable()
{
    m_menu->setEnabled(false);
}

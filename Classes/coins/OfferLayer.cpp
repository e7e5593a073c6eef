/*
 * Builds the free-coin popup and routes its four buttons: two start offers in the Java activity,
 * one opens the house offerwall as a child layer, and one closes the popup. The menu's enabled
 * flag is the shared lock: an offer tap clears it for a short rest, and the house offerwall keeps
 * it cleared until it reports back through onKDOfferwallLayerClose. The current screen code lives
 * in KDEnvironment, so openOn sets it before the layer exists and btnKDOfferCallBack later reads
 * it from there. Closing ends with a call to the delegate, made after the layer has left its
 * parent.
 */
#include "coins/OfferLayer.h"

#include "app/KDEnvironment.h"
#include "app/KDSceneParts.h"
#include "app/KDUtils.h"
#include "app/KDLabelFit.h"
#include "coins/KDOfferwallLayer.h"
#include "coins/OfferLayerDelegate.h"
#include "net/MemberInfo.h"

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/CompositeActions.h"
#include "engine/scene/actions/IntervalActions.h"
#include "engine/scene/actions/InstantActions.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"

using KDSceneParts::kClickSound;

namespace {

constexpr const char* kRestKey = "offerButtonsRest";

// The house offerwall's screen code over each free-coin layer's.
int offerwallScreenFor(int code)
{
    // A layer opened under 2002 shows its house offerwall under 2004, while 6002 leads to 6007, so
    // the step between the two codes is not constant. An unlisted code comes back unchanged.
    switch (code) {
    case 2002:
        return 2004;
    case 3003:
        return 3006;
    case 6002:
        return 6007;
    case 7002:
        return 7007;
    default:
        return code;
    }
}

} // namespace

OfferLayer* OfferLayer::create()
{
    auto* layer = new OfferLayer();
    return engine::finishCreate(layer, layer->init());
}

// `previous` must be null or still alive, because it is removed through the pointer. Its delegate
// is not called here, so the host should simply overwrite its stored pointer with the returned
// one. A null `hostButtons` leaves the host's buttons as they are.
OfferLayer* OfferLayer::openOn(engine::Node* host, OfferLayerDelegate* delegate, KDButtonSwitchable* hostButtons,
                               int screenCode, OfferLayer* previous, int zOrder)
{
    KDEnvironment::getInstance()->setCurSceneScreen(screenCode);
    if (previous)
        previous->removeFromParent();
    OfferLayer* layer = create();
    layer->setDelegate(delegate);
    host->addChild(layer, zOrder);
    if (hostButtons)
        hostButtons->buttonDisable();
    KDEnvironment::JniOfferWallPointCheck();
    return layer;
}

bool OfferLayer::init()
{
    if (!engine::LayerColor::initWithColor({0, 0, 0, 220}))
        return false;
    setClassName("OfferLayer");
    const engine::Size win = engine::Director::getInstance().getWinSize();

    engine::Sprite* background = engine::Sprite::create("images/offer/offer_bg.png");
    background->setPosition(win.width / 2, win.height / 2);
    addChild(background);
    // The three offer buttons are children of the background through the menu, so they are centred
    // on its width and not on the window's.
    const float middle = background->getContentSize().width / 2;

    auto* close =
        engine::MenuItemImage::create("images/offer/offer_close_btn_n.png", "images/offer/offer_close_btn_s.png",
                                      [this](engine::Ref* sender) { btnCloseCallBack(sender); });
    close->setAnchorPoint(engine::Vec2(0, 0));
    close->setPosition(472, 437);

    auto* offerwall =
        engine::MenuItemImage::create("images/offer/offer_offer_btn_n.png", "images/offer/offer_offer_btn_s.png",
                                      [this](engine::Ref* sender) { btnOfferCallBack(sender, kOfferwall); });
    offerwall->setAnchorPoint(engine::Vec2(0.5f, 0));
    offerwall->setPosition(middle, 186);

    auto* video =
        engine::MenuItemImage::create("images/offer/offer_vedio_btn_n.png", "images/offer/offer_vedio_btn_s.png",
                                      [this](engine::Ref* sender) { btnOfferCallBack(sender, kVideo); });
    video->setAnchorPoint(engine::Vec2(0.5f, 0));
    video->setPosition(middle, 52);

    auto* house =
        engine::MenuItemImage::create("images/offer/offer_kdoffer_btn_n.png", "images/offer/offer_kdoffer_btn_s.png",
                                      [this](engine::Ref* sender) { btnKDOfferCallBack(sender); });
    house->setAnchorPoint(engine::Vec2(0.5f, 0));
    house->setPosition(middle, 320);

    // The price is read once, while the layer is built; a later change to KDOfferwallPrice shows
    // only in a newly created layer.
    const std::string price = "무료코인 " + KDUtils::to_string(MemberInfo::KDOfferwallPrice) + "코인 받기";
    engine::Label* priceLabel = engine::Label::create(price, "fonts/TmonMonsori.ttf", 31, engine::Size(),
                                                      engine::TextHAlignment::Left, engine::TextVAlignment::Center);
    priceLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
    priceLabel->setTextColor({255, 255, 255, 255});
    // The label hangs on its left edge, 90 from the button's left side, and may use the button's
    // width less 90 and a right margin of 20. On a button 400 wide that leaves 290 for the text.
    priceLabel->setPosition(90, house->getContentSize().height / 2 - 3);
    // The price is the server's: a long one shrinks to stay on the button.
    KDLabelFit::shrinkToWidth(priceLabel, house->getContentSize().width - 90 - 20);
    house->addChild(priceLabel);

    m_menu = engine::Menu::create({close, offerwall, video, house});
    m_menu->setPosition(0, 0);
    background->addChild(m_menu);
    return true;
}

void OfferLayer::btnCloseCallBack(engine::Ref*)
{
    // The back key calls this directly and so bypasses the menu; testing the flag by hand makes it
    // obey the same lock as a tap. During the rest after an offer, or under an open house
    // offerwall, nothing closes.
    if (!m_menu->isEnabled())
        return;
    KDUtils::playEffect(kClickSound);
    // Removing the layer may free it: the delegate is read first.
    OfferLayerDelegate* delegate = m_delegate;
    removeFromParent();
    if (delegate)
        delegate->onOfferLayerClose();
}

void OfferLayer::btnOfferCallBack(engine::Ref*, int kind)
{
    buttonDisable();
    KDUtils::playEffect(kClickSound);
    // The offer starts 0.1 second after the tap and the buttons return after kButtonRestSeconds,
    // both counted from the tap. With the rest at 1 second, the buttons stay off for about 0.9
    // second after the Java call.
    runAction(engine::Sequence::create({
        engine::DelayTime::create(0.1f),
        engine::CallFunc::create([this, kind]() { btnActionCallBack(this, kind); }),
    }));
    // Timers stop with the layer, so a layer closed meanwhile is not touched.
    scheduleOnce([this](float) { buttonEnable(); }, kButtonRestSeconds, kRestKey);
}

void OfferLayer::btnActionCallBack(engine::Node*, int kind)
{
    KDEnvironment::JniShowOffer(kind);
}

void OfferLayer::btnKDOfferCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    if (m_offerwallLayer) {
        m_offerwallLayer->removeFromParent();
        m_offerwallLayer = nullptr;
    }
    KDEnvironment* environment = KDEnvironment::getInstance();
    // The code is read before it is replaced below, since the layer's tag must carry the free-coin
    // code and not the offerwall's own.
    const int code = environment->getCurSceneScreen();
    m_offerwallLayer = KDOfferwallLayer::create();
    m_offerwallLayer->setDelegate(this);
    m_offerwallLayer->setTag(code);
    addChild(m_offerwallLayer, KDSceneParts::kTopMostZOrder);
    buttonDisable();
    environment->setCurSceneScreen(offerwallScreenFor(code));
}

// The house layer has already removed itself, so the pointer is only dropped. The buttons switched
// off in btnKDOfferCallBack come back here.
void OfferLayer::onKDOfferwallLayerClose()
{
    m_offerwallLayer = nullptr;
    buttonEnable();
}

void OfferLayer::buttonEnable()
{
    m_menu->setEnabled(true);
}

void OfferLayer::buttonDisable()
{
    m_menu->setEnabled(false);
}

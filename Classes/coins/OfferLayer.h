#pragma once

#include "app/KDButtonSwitchable.h"
#include "coins/KDOfferwallLayerDelegate.h"

#include "engine/scene/LayerColor.h"

namespace engine {
class Menu;
class Node;
class Ref;
} // namespace engine

class KDOfferwallLayer;
class OfferLayerDelegate;

// The free-coin layer: an offerwall and a rewarded video run by the Java
// activity, and the house offerwall of the maker's own apps. The game keeps
// no state about an offer it starts; whatever the player earns there arrives
// later through NativeJniOfferCoinUpdate. After an offer tap every button
// (and with the close button the back key) rests for one second, so a double
// tap starts one offer.
class OfferLayer : public engine::LayerColor, public KDButtonSwitchable, public KDOfferwallLayerDelegate {
public:
    static constexpr int kOfferwall = 0;
    static constexpr int kVideo = 1;
    static constexpr float kButtonRestSeconds = 1.0f;

    static OfferLayer* create();
    bool init() override;

    // What every host scene does to open the layer: sets `screenCode`
    // (2002, 3003, 6002 or 7002), removes `previous` if it still holds one,
    // adds a new layer to `host` at `zOrder` with `delegate` as its owner,
    // switches the host's buttons off and asks the Java activity for offer
    // points earned meanwhile. The host remembers the layer it returns.
    static OfferLayer* openOn(engine::Node* host, OfferLayerDelegate* delegate, KDButtonSwitchable* hostButtons,
                              int screenCode, OfferLayer* previous, int zOrder);

    OfferLayerDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(OfferLayerDelegate* delegate) { m_delegate = delegate; }

    // Also the back key's action, with no sender.
    void btnCloseCallBack(engine::Ref* sender);
    void btnOfferCallBack(engine::Ref* sender, int kind);
    void btnActionCallBack(engine::Node* node, int kind);
    void btnKDOfferCallBack(engine::Ref* sender);

    void onKDOfferwallLayerClose() override;

    void buttonEnable() override;
    void buttonDisable() override;

    engine::Menu* getMenu() const { return m_menu; }
    KDOfferwallLayer* getKDOfferwallLayer() const { return m_offerwallLayer; }

protected:
    OfferLayer() = default;

private:
    OfferLayerDelegate* m_delegate = nullptr;     // not owned; the host scene outlives its overlay
    KDOfferwallLayer* m_offerwallLayer = nullptr; // not owned; a child of this layer while shown
    engine::Menu* m_menu = nullptr;               // not owned; a child of the background
};

#pragma once

#include "app/KDButtonSwitchable.h"

#include "engine/scene/LayerColor.h"

namespace engine {
class Menu;
class Node;
class Ref;
} // namespace engine

class InAppLayerDelegate;

// The coin shop: five packs, bought through the platform store run by the
// Java activity. The game knows a pack only by its index 0 to 4; the store
// decides what it sells and the server what it credits, and the pack images
// show it. The shop keeps no record of a purchase it started: the completed
// purchase arrives through NativeJniInAppCoinUpdate, whether or not the shop
// is still open. After a pack tap every button (and with the close button
// the back key) rests for one second.
class InAppLayer : public engine::LayerColor, public KDButtonSwitchable {
public:
    static constexpr int kPackCount = 5;
    static constexpr float kButtonRestSeconds = 1.0f;
    // The gap between two packs, and from the top of the window to pack 1's bottom.
    static constexpr float kPackGap = 26;
    static constexpr float kFirstPackBottomFromTop = 341;

    static InAppLayer* create();
    bool init() override;

    // What every host scene does to open the shop: sets `screenCode` (2003,
    // 3004, 6003 or 7003), removes `previous` if it still holds one, adds a
    // new shop to `host` at `zOrder` with `delegate` as its owner and
    // switches the host's buttons off. The host remembers the shop it returns.
    static InAppLayer* openOn(engine::Node* host, InAppLayerDelegate* delegate, KDButtonSwitchable* hostButtons,
                              int screenCode, InAppLayer* previous, int zOrder);

    InAppLayerDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(InAppLayerDelegate* delegate) { m_delegate = delegate; }

    // Also the back key's action, with no sender.
    void btnCloseCallBack(engine::Ref* sender);
    void btnInAppCallBack(engine::Ref* sender, int pack);
    void btnActionCallBack(engine::Node* node, int pack);

    void buttonEnable() override;
    void buttonDisable() override;

    engine::Menu* getMenu() const { return m_menu; }

protected:
    InAppLayer() = default;

private:
    InAppLayerDelegate* m_delegate = nullptr; // not owned; the host scene outlives its overlay
    engine::Menu* m_menu = nullptr;           // not owned; a child of this layer
};

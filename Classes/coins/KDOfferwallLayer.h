#pragma once

#include "app/KDButtonSwitchable.h"
#include "coins/Sp_KDOfferwallList.h"

#include "engine/scene/LayerColor.h"
#include "engine/scene/ui/Button.h"

#include <memory>
#include <string>

namespace engine {
class Menu;
class MenuItemImage;
class Ref;
class ScrollView;
class Sprite;
} // namespace engine

class KDOfferwallLayerDelegate;

// The house offerwall: the maker's other apps, each paying coins once for a
// first install and start. A row's get button asks the server whether the
// player may still earn the offer and opens the app's store page; its check
// button then asks the Java activity whether the app is installed, which
// answers through NativeJniInstallCheckCoinUpdate, and the server credits
// the offer of the row tapped last. The layer's tag holds the screen code of
// the free-coin layer under it, restored on close.
class KDOfferwallLayer : public engine::LayerColor, public KDButtonSwitchable, public Sp_KDOfferwallListDelegate {
public:
    static constexpr float kListHeight = 990;
    static constexpr float kListY = 126;
    static constexpr float kRowStep = 153;
    static constexpr int kIconTagBase = 1000;
    static constexpr int kEmptyMessageTag = 1001;

    static KDOfferwallLayer* create();
    bool init() override;
    void onEnter() override;

    KDOfferwallLayerDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(KDOfferwallLayerDelegate* delegate) { m_delegate = delegate; }

    void DoKDOfferwallList();
    void DoKDOfferwallCheck(const std::string& imt);
    // Credits the offer of the row tapped last.
    void DoKDOfferwallCoinUpdate();

    void startInit();
    void removeList();

    void touchEvent(engine::Ref* sender, engine::Button::TouchEventType type);
    void btnCloseCallBack(engine::Ref* sender);
    void reTryCallBack(engine::Ref* sender);

    void onSp_KDOfferwallListSuccess(int mode) override;
    void onSp_KDOfferwallListFail(int code, int mode) override;

    void buttonEnable() override;
    void buttonDisable() override;

    int getSelectedIndex() const { return m_selectedIndex; }
    engine::ScrollView* getListView() const { return m_listView; }
    engine::Menu* getMenu() const { return m_menu; }
    engine::MenuItemImage* getRetryButton() const { return m_retryButton; }
    engine::Sprite* getSpinner() const { return m_spinner; }

protected:
    KDOfferwallLayer() = default;

private:
    // Steps shared by the three calls: a fresh call object, the buttons off
    // and the spinner on.
    Sp_KDOfferwallList* beginCall();
    void endCall();
    void addRow(int index, float baseline);
    void stopIconDownloads();

    KDOfferwallLayerDelegate* m_delegate = nullptr; // not owned; the free-coin layer under this one
    std::unique_ptr<Sp_KDOfferwallList> m_request;
    int m_selectedIndex = 0;
    // Children of this layer (or of its background); these pointers do not own.
    engine::Menu* m_menu = nullptr;
    engine::MenuItemImage* m_retryButton = nullptr;
    engine::Sprite* m_spinner = nullptr;
    engine::ScrollView* m_listView = nullptr;
};

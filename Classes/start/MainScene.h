#pragma once

#include "app/KDButtonSwitchable.h"
#include "app/KDMainLayer.h"
#include "start/LoginLayerDelegate.h"
#include "start/StartDelegate.h"
#include "widgets/KDPopupDelegate.h"

#include "engine/scene/ui/Button.h"

namespace engine {
class Menu;
class Ref;
class Scene;
class ScrollView;
} // namespace engine

class KDPopup;
class LoginLayer;
class Start;

// The main menu: the single-player and multiplayer start buttons, the
// notice button, the strip of the maker's other apps with downloaded icons,
// and once in the app's life the store-review prompt.
//
// Sections: layout (the screen, then the app strip); buttons; the app
// strip's touches; popups and the overlays' close paths; enabling.
class MainScene : public KDMainLayer,
                  public StartDelegate,
                  public LoginLayerDelegate,
                  public KDPopupDelegate,
                  public KDButtonSwitchable {
public:
    static constexpr int kTag = 1001;
    static constexpr int kScreenCode = 1001;
    static constexpr int kMultiClosedPopupTag = 1001;
    static constexpr int kReviewPopupTag = 1002;
    static constexpr int kIconTagBase = 1000;
    static constexpr int kHighlightTagBase = 2000;
    static constexpr int kStageEntryCode = 5000;
    // The most entries the strip builds, whatever AppsNum says: each starts a
    // download, and the tags of icons (1000 + i) and highlights (2000 + i)
    // must not meet.
    static constexpr int kMaxAppEntries = 50;
    // A touch on an app icon that strays further than this is a scroll of the strip.
    static constexpr float kTouchSlop = 30;

    // A scene holding the layer under tag 1001.
    static engine::Scene* createScene();
    static MainScene* create();
    ~MainScene() override;

    bool init() override;
    void onEnter() override;

    void startBtnCallBack(engine::Ref* sender);
    void startBtnCallBack2(engine::Ref* sender);
    void noticeBtnCallBack(engine::Ref* sender);
    // A touch on an app entry's icon frame.
    void touchEvent(engine::Ref* sender, engine::Button::TouchEventType phase);

    void showReview();
    void removePopup();

    void onStartFullADSClose() override;
    void onStartClose() override;
    // The nickname layer's answers; the layer has removed itself already.
    void onLoginLayerSuccess() override;
    void onLoginLayerCancel() override;

    void onKDPopupOk(int tag) override;
    void onKDPopupCancel(int tag) override;
    void onKDPopupDone(int tag) override;

    void buttonEnable() override;
    void buttonDisable() override;

    // The entries the strip shows: AppsNum, but never more than the list
    // holds nor more than kMaxAppEntries.
    int appEntryCount() const { return m_appEntryCount; }
    engine::ScrollView* getAppList() const { return m_appList; }
    engine::Menu* getMenu() const { return m_menu; }
    KDPopup* getPopup() const { return m_popup; }
    // The start popups while they show, else null.
    Start* getStart() const { return m_start; }
    // The nickname box while it shows, else null.
    LoginLayer* getLoginLayer() const { return m_loginLayer; }

protected:
    MainScene();

private:
    void buildAppList();
    void addAppEntry(int index);
    // Every icon download stops before the menu is left.
    void stopIconDownloads();
    // Removes the remembered popup dialog, if any, without enabling anything.
    void forgetPopup();
    void showPopup(KDPopup* popup);
    void openStartPopups();
    // Where a player with a registered nickname goes on to multiplayer.
    void enterWaitingRoom();

    engine::Menu* m_menu = nullptr;          // not owned; a child of this layer
    engine::ScrollView* m_appList = nullptr; // not owned; a child of this layer
    // Retained: a popup removes itself before it answers, and the answer may
    // come back here (half a second later for the review) to forget it.
    KDPopup* m_popup = nullptr;
    Start* m_start = nullptr;           // not owned; a child of this layer until it closes
    LoginLayer* m_loginLayer = nullptr; // not owned; a child of this layer until it closes
    int m_appEntryCount = 0;
};

#pragma once

#include "app/KDEnvironmentAlertDelegate.h"
#include "widgets/KDButtonImageDownDelegate.h"

#include "engine/scene/Node.h"

namespace engine {
class LayerColor;
class Ref;
} // namespace engine

class AppsADSInfoItem;
class KDButtonImageDown;
class KDSpriteImageDown;
class StartDelegate;

// The popups of the first main menu of a run, from the server's start-up
// data: a notice and an update request as native alerts, a full-screen
// notice image advertising one of the maker's apps, and after it a popup
// recommending another. Which app each picture shows rotates from one start
// of the app to the next through the stored settings. When everything is
// closed, `Start` tells its delegate and removes itself.
class Start : public engine::Node, public KDEnvironmentAlertDelegate, public KDButtonImageDownDelegate {
public:
    static constexpr int kNoticeImageScreenCode = 5001;
    static constexpr int kRecommendedAppScreenCode = 5002;
    static constexpr int kNoticeAlertTag = -1;
    static constexpr int kUpdateAlertTag = 0;

    static Start* create();
    ~Start() override;
    bool init() override;

    // Not owned; the owner outlives the popups. May stay null.
    void setDelegate(StartDelegate* delegate) { m_delegate = delegate; }

    void start();
    void noticePopup();
    void isUpdate();
    void noticeImagePopup();
    void isMTPopup();

    // Also the back key's action while the notice image shows.
    void closeBtnCallBack(engine::Ref* sender);
    void leftBtnCallBack(engine::Ref* sender);
    void rightBtnCallBack(engine::Ref* sender);
    void onKDButtonImageDownTouchEvent(engine::Ref* sender, engine::Button::TouchEventType phase) override;
    void onKDEnvironmentAlertDone(int tag) override;
    void onKDEnvironmentAlertCancel(int tag) override;
    void close();

    engine::LayerColor* getNoticeImageLayer() const { return m_noticeImageLayer; }
    engine::LayerColor* getRecommendedAppLayer() const { return m_recommendedAppLayer; }
    KDButtonImageDown* getNoticeImage() const { return m_noticeImage; }
    KDSpriteImageDown* getRecommendedAppIcon() const { return m_recommendedAppIcon; }
    const AppsADSInfoItem* getNoticeEntry() const { return m_noticeEntry; }
    const AppsADSInfoItem* getRecommendedEntry() const { return m_recommendedEntry; }

protected:
    Start() = default;

private:
    void buildNoticeImage(AppsADSInfoItem* entry);
    void buildRecommendedApp(AppsADSInfoItem* entry);
    void removeNoticeImage();

    // Children of this node; these pointers do not own.
    engine::LayerColor* m_noticeImageLayer = nullptr;
    engine::LayerColor* m_recommendedAppLayer = nullptr;
    KDButtonImageDown* m_noticeImage = nullptr;
    KDSpriteImageDown* m_recommendedAppIcon = nullptr;
    // Entries of AppsADSInfo's lists, which live for the run; not owned.
    AppsADSInfoItem* m_noticeEntry = nullptr;
    AppsADSInfoItem* m_recommendedEntry = nullptr;
    StartDelegate* m_delegate = nullptr; // not owned; the main menu outlives its popups
    bool m_fullADSClosed = false;
};

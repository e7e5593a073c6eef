#pragma once

#include "app/KDButtonSwitchable.h"
#include "app/KDEnvironmentAlertDelegate.h"
#include "app/KDMainLayer.h"
#include "net/Sp_MemberInfo.h"
#include "net/Sp_UpdateStage.h"

#include <memory>

namespace engine {
class Menu;
class MenuItemImage;
class Ref;
class Scene;
class Sprite;
} // namespace engine

// The stage-cleared screen. It may show a full-screen ad, records the
// progress on the server when the cleared stage was the player's current
// one, and offers the next button, which refuses until the progress is
// stored: a failed update is offered for retry.
//
// The request sends no stage number, so the server advances one stage for
// every update it stores. An update that got no usable answer may still have
// been stored; until the server's own stage is read back, no second update is
// sent for the same clear, or a stage would be skipped unplayed.
class ResultScene : public KDMainLayer,
                    public KDButtonSwitchable,
                    public Sp_UpdateStageDelegate,
                    public Sp_MemberInfoDelegate,
                    public KDEnvironmentAlertDelegate {
public:
    static constexpr int kTag = 4001;
    static constexpr int kRetryAlertTag = 8002;

    // A scene holding the layer for the cleared 1-based stage under tag 4001.
    static engine::Scene* createScene(int stage);
    static ResultScene* create(int stage);

    bool init() override;
    void onEnter() override;

    void DoUpdateStage();
    void nextBtnCallBack(engine::Ref* sender);

    void buttonEnable() override;
    void buttonDisable() override;

    void onSp_UpdateStageSuccess() override;
    void onSp_UpdateStageFail(int code) override;
    void onSp_MemberInfoSuccess() override;
    void onSp_MemberInfoFail(int code) override;
    void onKDEnvironmentAlertDone(int tag) override;
    void onKDEnvironmentAlertCancel(int tag) override;

    int getStage() const { return m_stage; }
    bool isUpdated() const { return m_updated; }
    // The update, or the read of the server's stage before it, is on its way:
    // the back key waits for it, so the stage map never shows an old stage.
    bool isUpdating() const { return m_updating; }
    // Whether an earlier update got no usable answer (see above); tests start clean.
    static bool hasUnansweredUpdate() { return s_updateUnanswered; }
    static void forgetUnansweredUpdate() { s_updateUnanswered = false; }
    engine::MenuItemImage* getNextButton() const { return m_nextButton; }
    engine::Menu* getMenu() const { return m_menu; }
    engine::Sprite* getProgressSprite() const { return m_progressSprite; }

protected:
    explicit ResultScene(int stage);

private:
    void readServerStage();
    void showRetryAlert();

    // Process-wide: the player may leave this screen and clear the stage again
    // from a new one.
    static bool s_updateUnanswered;

    int m_stage;
    // The progress is stored, or needed no storing; only then may the player go on.
    bool m_updated = false;
    bool m_updating = false;
    std::unique_ptr<Sp_UpdateStage> m_stageRequest;
    std::unique_ptr<Sp_MemberInfo> m_memberRequest;

    // Children of this layer (or of its menu); these pointers do not own.
    engine::Sprite* m_progressSprite = nullptr;
    engine::Menu* m_menu = nullptr;
    engine::MenuItemImage* m_nextButton = nullptr;
};

#pragma once

#include "app/KDButtonSwitchable.h"
#include "app/KDEnvironmentAlertDelegate.h"
#include "app/KDMainLayer.h"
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
class ResultScene : public KDMainLayer,
                    public KDButtonSwitchable,
                    public Sp_UpdateStageDelegate,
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
    void onKDEnvironmentAlertDone(int tag) override;
    void onKDEnvironmentAlertCancel(int tag) override;

    int getStage() const { return m_stage; }
    bool isUpdated() const { return m_updated; }
    engine::MenuItemImage* getNextButton() const { return m_nextButton; }
    engine::Menu* getMenu() const { return m_menu; }
    engine::Sprite* getProgressSprite() const { return m_progressSprite; }

protected:
    explicit ResultScene(int stage);

private:
    int m_stage;
    // The progress is stored, or needed no storing; only then may the player go on.
    bool m_updated = false;
    std::unique_ptr<Sp_UpdateStage> m_stageRequest;

    // Children of this layer (or of its menu); these pointers do not own.
    engine::Sprite* m_progressSprite = nullptr;
    engine::Menu* m_menu = nullptr;
    engine::MenuItemImage* m_nextButton = nullptr;
};

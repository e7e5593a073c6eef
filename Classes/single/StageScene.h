#pragma once

#include "app/KDButtonSwitchable.h"
#include "app/KDEnvironmentAlertDelegate.h"
#include "app/KDMainLayer.h"
#include "coins/InAppLayerDelegate.h"
#include "coins/KDCoinDisplay.h"
#include "coins/OfferLayerDelegate.h"

#include "engine/scene/ui/Button.h"

namespace engine {
class Label;
class Menu;
class Ref;
class Scene;
class ScrollView;
} // namespace engine

class InAppLayer;
class OfferLayer;

// The single-player stage map: a scrolling grid of stage cells, three to a
// row, one per stage of the catalogue and one more for the stage still to
// come. Stages before MemberInfo::CurStage are cleared, CurStage is the
// current one, the rest are locked; an open cell starts its question scene.
class StageScene : public KDMainLayer,
                   public KDButtonSwitchable,
                   public KDEnvironmentAlertDelegate,
                   public OfferLayerDelegate,
                   public InAppLayerDelegate,
                   public KDCoinDisplay {
public:
    static constexpr int kTag = 2001;
    // How the scene is entered: plainly, or after the last stage was cleared,
    // which adds the store-review prompt.
    static constexpr int kEntryPlain = 5000;
    static constexpr int kEntryAllCleared = 5001;

    static constexpr int kColumns = 3;
    static constexpr float kCellMargin = 35;
    static constexpr float kColumnStep = 228;
    static constexpr float kRowStep = 229;
    static constexpr int kExtraCellTag = 9000;

    // A scene holding the layer under tag 2001.
    static engine::Scene* createScene(int entryMode);
    static StageScene* create(int entryMode);

    bool init() override;
    void onEnter() override;

    void updateCoin() override;
    void buttonEnable() override;
    void buttonDisable() override;

    void freeBtnCallBack(engine::Ref* sender);
    void inAppBtnCallBack(engine::Ref* sender);
    void touchEvent(engine::Ref* sender, engine::Button::TouchEventType type);
    void showComingSoon();

    void onOfferLayerClose() override;
    void onInAppLayerClose() override;

    void onKDEnvironmentAlertDone(int tag) override;
    void onKDEnvironmentAlertCancel(int tag) override;

    engine::ScrollView* getStageScrollView() const { return m_stageScrollView; }

    // The height of the grid's content for `stageCount` stages: every row
    // down to the extra cell's, and a bottom margin.
    static float containerHeightFor(int stageCount);

protected:
    explicit StageScene(int entryMode);

private:
    void buildGrid();
    void scrollToCurrentStage(int stageCount);

    int m_entryMode;
    engine::Label* m_coinLabel = nullptr;            // not owned; a child of this layer
    engine::Menu* m_topMenu = nullptr;               // not owned; a child of this layer
    engine::ScrollView* m_stageScrollView = nullptr; // not owned; a child of this layer
    OfferLayer* m_offerLayer = nullptr;              // not owned; a child of this layer while open
    InAppLayer* m_inAppLayer = nullptr;              // not owned; a child of this layer while open
};

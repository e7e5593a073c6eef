#pragma once

#include "app/KDButtonSwitchable.h"
#include "app/KDEnvironmentAlertDelegate.h"
#include "app/KDMainLayer.h"
#include "coins/InAppLayerDelegate.h"
#include "coins/KDCoinDisplay.h"
#include "coins/OfferLayerDelegate.h"
#include "net/Sp_UpdateShowAnswer.h"
#include "widgets/KDPopupDelegate.h"

#include "engine/scene/ui/EditBox.h"

#include <memory>
#include <string>

namespace engine {
class Label;
class Menu;
class MenuItemImage;
class Ref;
class Scene;
class Sprite;
} // namespace engine

class InAppLayer;
class KDPopup;
class OfferLayer;
class StageInfoItem;

// One stage of the single-player quiz: five questions in turn, each with the
// stage's subject, the question number and the clue, answered in an edit
// box. A right answer moves on after a short animation, a wrong one may be
// retried at once after its feedback; the fifth right answer opens the stage
// result. Hints (10 coins) and answers (15 coins) are bought through the
// server and shown in a dialog.
//
// Sections: GameScene.cpp holds the layout, the question cycle and the answer
// check; GameSceneHints.cpp the hint and answer purchases, their dialogs and
// the coin buttons.
class GameScene : public KDMainLayer,
                  public KDButtonSwitchable,
                  public KDEnvironmentAlertDelegate,
                  public engine::EditBoxDelegate,
                  public OfferLayerDelegate,
                  public InAppLayerDelegate,
                  public Sp_UpdateShowAnswerDelegate,
                  public KDPopupDelegate,
                  public KDCoinDisplay {
public:
    static constexpr int kTag = 3001;
    static constexpr int QUESTIONS_PER_STAGE = 5;

    static constexpr int kHintPrice = 10;
    static constexpr int kAnswerPrice = 15;
    static constexpr int kAnswerPopupTag = 8001;
    static constexpr int kHintPopupTag = 8002;
    static constexpr int kAnswerRequestType = 1;
    static constexpr int kHintRequestType = 0;
    static constexpr int kAnswerDialogTag = 9100;
    static constexpr int kHintDialogTag = 9102;
    static constexpr int kDialogZOrder = 1000;

    // A scene holding the layer for a 1-based stage number under tag 3001.
    static engine::Scene* createScene(int stage);
    static GameScene* create(int stage);
    ~GameScene() override;

    bool init() override;
    void onEnter() override;

    // The question cycle.
    void stageInit();
    void answerCheck();
    void doneBtnCallBack(engine::Ref* sender);

    void editBoxEditingDidBegin(engine::EditBox* box) override;
    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::EditBox* box) override;
    void editBoxEditingDidEnd(engine::EditBox* box) override;

    void buttonEnable() override;
    void buttonDisable() override;

    // Hints and answers for coins.
    void answerBtnCallBack(engine::Ref* sender);
    void hintBtnCallBack(engine::Ref* sender);
    void showAnswerDialogInfo();
    void showHintDialogInfo();
    void removePopup();
    void DoUpdateShowAnswer(int type);
    void showAnswerDialog();
    void showHintDialog();
    void answerDialogCloseBtnCallBack(engine::Ref* sender);
    void hintDialogCloseBtnCallBack(engine::Ref* sender);

    void onKDPopupOk(int tag) override;
    void onKDPopupCancel(int tag) override;
    void onKDPopupDone(int tag) override;
    void onSp_UpdateShowAnswerSuccess(int type) override;
    void onSp_UpdateShowAnswerFail(int code) override;
    void onKDEnvironmentAlertDone(int tag) override;
    void onKDEnvironmentAlertCancel(int tag) override;

    // The coins.
    void updateCoin() override;
    void freeBtnCallBack(engine::Ref* sender);
    void inAppBtnCallBack(engine::Ref* sender);
    void onOfferLayerClose() override;
    void onInAppLayerClose() override;

    int getStage() const { return m_stage; }
    int getQuestionIndex() const { return m_questionIndex; }
    const std::string& getTypedAnswer() const { return m_typedAnswer; }
    bool isAnswerShown() const { return m_answerShown; }
    bool isHintShown() const { return m_hintShown; }
    // A hint or answer request is on its way; its reply decides what shows.
    bool isPurchasing() const { return m_purchasing; }
    engine::EditBox* getAnswerEditBox() const { return m_answerEditBox; }
    engine::MenuItemImage* getCheckButton() const { return m_checkButton; }
    engine::MenuItemImage* getAnswerButton() const { return m_answerButton; }
    engine::MenuItemImage* getHintButton() const { return m_hintButton; }
    engine::Menu* getTopMenu() const { return m_topMenu; }
    engine::Label* getQuestionNumberLabel() const { return m_questionNumberLabel; }
    engine::Label* getSubjectLabel() const { return m_subjectLabel; }
    engine::Label* getClueLabel() const { return m_clueLabel; }
    engine::Label* getCoinLabel() const { return m_coinLabel; }
    engine::Sprite* getProgressSprite() const { return m_progressSprite; }
    engine::Sprite* getWrongSprite() const { return m_wrongSprite; }
    engine::Sprite* getSuccessSprite() const { return m_successSprite; }

protected:
    explicit GameScene(int stage);

private:
    void buildQuestionBoard();
    void buildTopMenu();
    void buildAnswerEditBox();

    // The stage's catalogue entry; null for a stage past the catalogue.
    StageInfoItem* currentItem() const;
    // How many questions this stage can ask: five, or fewer when the
    // catalogue's lists are short.
    int questionCount() const;
    void showRightAnswerFeedback();
    void showWrongAnswerFeedback();
    void endWrongAnswerFeedback();

    // What the confirmation's "예" does for the answer (8001) and hint (8002) popups.
    void confirmPurchase(int tag);
    // The dimmed dialog that shows a bought answer or hint.
    void showBoughtTextDialog(int dialogTag, const char* panelImage, const std::string& text,
                              void (GameScene::*closeAction)(engine::Ref*));
    void closeBoughtTextDialog(int dialogTag);

    int m_stage;
    int m_questionIndex = 0; // questions put on screen; the current one is entry m_questionIndex - 1
    std::string m_typedAnswer;
    bool m_answerShown = false;
    bool m_hintShown = false;
    // The scene's controls are off for an overlay (popup, dialog, coin layer).
    bool m_buttonsDisabled = false;
    // An answer's feedback is playing: the check button and the edit box wait for it.
    bool m_feedbackRunning = false;
    bool m_purchasing = false;

    KDPopup* m_popup = nullptr; // not owned; a child of this layer until it answers or is removed
    OfferLayer* m_offerLayer = nullptr; // not owned; a child of this layer while open
    InAppLayer* m_inAppLayer = nullptr; // not owned; a child of this layer while open
    std::unique_ptr<Sp_UpdateShowAnswer> m_showAnswerRequest;

    // Children of this layer (or of its menu); these pointers do not own.
    engine::Sprite* m_progressSprite = nullptr;
    engine::Label* m_coinLabel = nullptr;
    engine::Menu* m_topMenu = nullptr;
    engine::MenuItemImage* m_answerButton = nullptr;
    engine::MenuItemImage* m_hintButton = nullptr;
    engine::MenuItemImage* m_checkButton = nullptr;
    engine::EditBox* m_answerEditBox = nullptr;
    engine::Label* m_questionNumberLabel = nullptr;
    engine::Label* m_subjectLabel = nullptr;
    engine::Label* m_clueLabel = nullptr;
    engine::Sprite* m_wrongSprite = nullptr;
    engine::Sprite* m_successSprite = nullptr;
};

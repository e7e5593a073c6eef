// The question scene: layout, the question cycle and the answer check. The
// hint and answer purchases and the coin buttons are in GameSceneHints.cpp.
#include "single/GameScene.h"

#include "app/KDEnvironment.h"
#include "app/KDUtils.h"
#include "net/StageInfoItem.h"
#include "single/ResultScene.h"
#include "app/KDLabelFit.h"
#include "app/KDSceneParts.h"

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/CompositeActions.h"
#include "engine/scene/actions/InstantActions.h"
#include "engine/scene/actions/IntervalActions.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"

#include <algorithm>

using namespace KDSceneParts;

namespace {

// Where the server's texts must stay: the subject inside its pill between
// the answer and hint buttons, the clue inside the board below it.
constexpr float kSubjectFontSize = 50;
const engine::Size kSubjectArea(390, 56);
// Lower bound for the subject's font size; kSubjectFontSize is the size it starts from.
constexpr float kSubjectMinFontSize = 24;
constexpr float kClueFontSize = 60;
const engine::Size kClueArea(520, 180);
constexpr float kClueMinFontSize = 28;

// Makes an empty black label centred on x and y, so a text of any length spreads evenly around
// that point. stageInit fills in the text.
engine::Label* createBoardLabel(float fontSize, float x, float y)
{
    engine::Label* label = engine::Label::create("", kGameFont, fontSize, engine::Size(),
                                                 engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->setTextColor({0, 0, 0, 255});
    label->setPosition(x, y);
    return label;
}

// Makes a hidden sprite whose lower edge is at 280 whatever the image's height: an image 100 high
// gets its centre at 50 + 280 = 330.
engine::Sprite* createFeedbackSprite(const char* image, float winWidth)
{
    engine::Sprite* sprite = engine::Sprite::create(image);
    sprite->setPosition(winWidth / 2, sprite->getContentSize().height / 2 + 280);
    sprite->setVisible(false);
    return sprite;
}

} // namespace

engine::Scene* GameScene::createScene(int stage)
{
    engine::Scene* scene = engine::Scene::create();
    GameScene* layer = GameScene::create(stage);
    // If the layer could not be made, the scene still comes back, only without it.
    if (scene && layer)
        scene->addChild(layer, 0, kTag);
    return scene;
}

GameScene* GameScene::create(int stage)
{
    auto* layer = new GameScene(stage);
    // init runs first, as an argument, so finishCreate gets the layer together with its result.
    return engine::finishCreate(layer, layer->init());
}

GameScene::GameScene(int stage)
    : m_stage(stage)
{
    KDEnvironment::getInstance()->setCurSceneScreen(3001);
}

GameScene::~GameScene()
{
    // The box is a child and still alive here; it must not report to a
    // scene that is going away.
    if (m_answerEditBox)
        m_answerEditBox->setDelegate(nullptr);
}

bool GameScene::init()
{
    if (!KDMainLayer::init())
        return false;
    setClassName("GameScene");
    const float W = m_winWidth;
    const float H = m_winHeight;

    m_progressSprite = createProgressSprite(W, H);
    // The high order keeps the progress sprite in front of the other children added here, which
    // use 0 or 1.
    addChild(m_progressSprite, 10000);

    engine::Sprite* background = engine::Sprite::create("images/game/game_bg.png");
    background->setPosition(W / 2, H / 2);
    addChild(background);

    m_coinLabel = createCoinLabel(W, H);
    addChild(m_coinLabel);

    buildTopMenu();
    buildAnswerEditBox();
    buildQuestionBoard();

    // Must come after the builders: it uses the menu, the edit box, the labels and the success
    // sprite they create.
    stageInit();
    return true;
}

// Puts the five buttons into one menu, so buttonDisable can switch them off with a single call.
void GameScene::buildTopMenu()
{
    const float W = m_winWidth;
    const float H = m_winHeight;
    engine::MenuItemImage* freeButton = createFreeCoinButton(W, H, [this](engine::Ref* s) { freeBtnCallBack(s); });
    engine::MenuItemImage* shopButton =
        createShopButton(freeButton, H, [this](engine::Ref* s) { inAppBtnCallBack(s); });

    m_answerButton =
        engine::MenuItemImage::create("images/game/game_answer_btn_n.png", "images/game/game_answer_btn_s.png",
                                      [this](engine::Ref* s) { answerBtnCallBack(s); });
    m_answerButton->setAnchorPoint(engine::Vec2(0, 0));
    m_answerButton->setPosition(12, 1090);

    m_hintButton = engine::MenuItemImage::create("images/game/game_hint_btn_n.png", "images/game/game_hint_btn_s.png",
                                                 [this](engine::Ref* s) { hintBtnCallBack(s); });
    // Anchored at its right edge, as the answer button is at its left, so both keep a margin of
    // 12: in a window 720 wide this edge is at 708.
    m_hintButton->setAnchorPoint(engine::Vec2(1, 0));
    m_hintButton->setPosition(W - 12, 1090);

    m_checkButton =
        engine::MenuItemImage::create("images/game/game_check_btn_n.png", "images/game/game_check_btn_s.png",
                                      [this](engine::Ref* s) { doneBtnCallBack(s); });
    m_checkButton->setAnchorPoint(engine::Vec2(0.5f, 0));
    m_checkButton->setPosition(W / 2, 253);

    m_topMenu = engine::Menu::create({freeButton, shopButton, m_answerButton, m_hintButton, m_checkButton});
    // With the menu at the origin, the button positions above are plain scene coordinates.
    m_topMenu->setPosition(0, 0);
    addChild(m_topMenu);
}

void GameScene::buildAnswerEditBox()
{
    m_answerEditBox = engine::EditBox::create(engine::Size(444, 66), "images/game/game_answer_edit_box.png");
    m_answerEditBox->setAnchorPoint(engine::Vec2(0, 0));
    m_answerEditBox->setPosition(137, 425);
    m_answerEditBox->setFont(kGameFont, 32);
    m_answerEditBox->setFontColor(engine::Color3B(0, 0, 0));
    m_answerEditBox->setPlaceHolder("입력");
    m_answerEditBox->setPlaceholderFont(kGameFont, 30);
    m_answerEditBox->setPlaceholderFontColor({128, 128, 128, 255});
    m_answerEditBox->setMaxLength(11);
    m_answerEditBox->setInputMode(engine::EditBoxInputMode::SingleLine);
    m_answerEditBox->setInputFlag(engine::EditBoxInputFlag::Sensitive);
    m_answerEditBox->setReturnType(engine::EditBoxReturnType::Done);
    // From here typing reaches editBoxTextChanged and the end of editing reaches
    // editBoxEditingDidEnd. The destructor takes this pointer back.
    m_answerEditBox->setDelegate(this);
    addChild(m_answerEditBox);
}

void GameScene::buildQuestionBoard()
{
    const float W = m_winWidth;
    m_questionNumberLabel = createBoardLabel(32, W / 2, 1166);
    addChild(m_questionNumberLabel);
    m_subjectLabel = createBoardLabel(kSubjectFontSize, W / 2, 1106);
    addChild(m_subjectLabel);
    m_clueLabel = createBoardLabel(kClueFontSize, 316, 850);
    addChild(m_clueLabel);

    m_wrongSprite = createFeedbackSprite("images/game/game_wrong_1.png", W);
    // It fades in from nothing, also the first time.
    m_wrongSprite->setOpacity(0);
    // Order 1 puts the feedback in front of the board labels, the edit box and the menu.
    addChild(m_wrongSprite, 1);
    m_successSprite = createFeedbackSprite("images/game/game_success_1.png", W);
    addChild(m_successSprite, 1);
}

// Asks for an interstitial ad to be loaded whenever the scene is entered.
void GameScene::onEnter()
{
    KDMainLayer::onEnter();
    KDEnvironment::JniAdmobInterstitialLoad();
}

// Can give null when there is no item for the stage, so the callers here check for it.
StageInfoItem* GameScene::currentItem() const
{
    return stageItem(m_stage);
}

// Counts only questions that have both a clue and an answer, up to QUESTIONS_PER_STAGE: 5 examples
// with 4 answers give at most 4. Hints play no part, and a stage without an item has 0.
int GameScene::questionCount() const
{
    const StageInfoItem* item = currentItem();
    if (!item)
        return 0;
    const size_t available = std::min(item->ExampleList.size(), item->AnswerList.size());
    return static_cast<int>(std::min<size_t>(available, QUESTIONS_PER_STAGE));
}

// Sets up the next question of the stage, not the whole stage. It runs once from init and again
// after each right answer that is not the last.
void GameScene::stageInit()
{
    // After a right answer m_feedbackRunning is still true here, so this call leaves the check
    // button and the edit box alone. The lines below switch them on directly.
    buttonEnable();
    m_feedbackRunning = false;
    m_answerEditBox->setEnabled(true);
    m_answerShown = false;
    m_hintShown = false;
    m_typedAnswer.clear();
    m_answerEditBox->setText("");

    m_checkButton->setOpacity(255);
    // Undoes showRightAnswerFeedback, which hid the button.
    m_checkButton->setVisible(true);
    m_checkButton->setEnabled(true);
    m_successSprite->setVisible(false);

    const StageInfoItem* item = currentItem();
    m_questionNumberLabel->setString(std::to_string(m_stage) + "-" + std::to_string(m_questionIndex + 1));
    KDLabelFit::setTextWithin(m_subjectLabel, item ? item->Subject : std::string(), kSubjectArea, kSubjectFontSize,
                              kSubjectMinFontSize);
    KDLabelFit::setTextWithin(m_clueLabel, item ? entryOf(item->ExampleList, m_questionIndex) : std::string(),
                              kClueArea, kClueFontSize, kClueMinFontSize);
    // Comes last, since the lines above need the index counted from 0. For stage 3 and index 0
    // they show "3-1" and the first example; the index then becomes 1, the number of questions
    // shown so far, and answerCheck subtracts 1 to find the answer.
    ++m_questionIndex;
}

void GameScene::doneBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    answerCheck();
}

void GameScene::editBoxEditingDidBegin(engine::EditBox*) {}

void GameScene::editBoxTextChanged(engine::EditBox*, const std::string& text)
{
    // Kept up to date while typing, because answerCheck reads this copy and not the edit box.
    m_typedAnswer = text;
}

void GameScene::editBoxReturn(engine::EditBox*) {}

void GameScene::editBoxEditingDidEnd(engine::EditBox*)
{
    // Only the plain space goes: the answers are single words, and a tab or
    // another blank that the keyboard typed still counts against the answer.
    m_typedAnswer.erase(std::remove(m_typedAnswer.begin(), m_typedAnswer.end(), ' '), m_typedAnswer.end());
    // Shows the player the same text that is compared: "ab c" turns into "abc".
    m_answerEditBox->setText(m_typedAnswer);
    // Ending the edit submits the answer just as the check button does. A text of spaces only is
    // empty by now and brings up the toast.
    answerCheck();
}

void GameScene::answerCheck()
{
    // An empty answer does not count as wrong: it gets no feedback and locks nothing.
    if (m_typedAnswer.empty()) {
        KDUtils::showToast("정답을 입력하세요.", TOAST_BOTTOM);
        return;
    }
    // Without an item no text can be right, so anything typed gets the wrong-answer feedback.
    const StageInfoItem* item = currentItem();
    // Byte for byte: no case folding, trimming or normalisation.
    const bool right = item && m_typedAnswer == entryOf(item->AnswerList, m_questionIndex - 1);
    if (right)
        showRightAnswerFeedback();
    else
        showWrongAnswerFeedback();
}

// Locks the whole scene for the animation of 0.1 + 0.2 + 1.2 = 1.5 seconds, after which the
// callback moves on.
void GameScene::showRightAnswerFeedback()
{
    KDUtils::playEffect("sounds/sound_type3_success.wav");
    buttonDisable();
    // Keeps the input off even if buttonEnable is called before the animation ends.
    m_feedbackRunning = true;
    m_answerEditBox->setEnabled(false);
    m_checkButton->setVisible(false);
    m_successSprite->setVisible(true);
    m_successSprite->runAction(engine::Sequence::create({
        engine::ScaleTo::create(0.1f, 1.2f),
        engine::ScaleTo::create(0.2f, 1.0f),
        engine::DelayTime::create(1.2f),
        engine::CallFunc::create([this]() {
            // The index already counts the question just answered. With 4 questions, 3 < 4 after
            // the third leads to the fourth, and 4 < 4 fails after the fourth, which opens the
            // result scene.
            if (m_questionIndex < questionCount())
                stageInit();
            else
                engine::Director::getInstance().replaceScene(ResultScene::createScene(m_stage));
        }),
    }));
}

// Runs two animations side by side and keeps the question, its index and the typed text, so the
// player can correct the answer.
void GameScene::showWrongAnswerFeedback()
{
    KDUtils::playEffect("sounds/sound_type3_fail.mp3");
    m_feedbackRunning = true;

    m_wrongSprite->setVisible(true);
    // Takes 0.3 + 0.8 + 0.4 = 1.5 seconds. The moves of 30 and -30 cancel out, so the sprite is
    // back in place for the next time, still visible but at opacity 0.
    m_wrongSprite->runAction(engine::Sequence::create({
        engine::Spawn::create({engine::MoveBy::create(0.3f, engine::Vec2(0, 30)), engine::FadeIn::create(0.3f)}),
        engine::DelayTime::create(0.8f),
        engine::Spawn::create({engine::MoveBy::create(0.4f, engine::Vec2(0, -30)), engine::FadeOut::create(0.4f)}),
    }));
    // The check button makes way for the sprite and returns after 0.3 + 0.9 + 0.4 = 1.6 seconds,
    // just after the sprite has faded. Its last step reopens the input, so this sequence sets the
    // length of the lock.
    m_checkButton->runAction(engine::Sequence::create({
        engine::Spawn::create({engine::MoveBy::create(0.3f, engine::Vec2(0, -40)), engine::FadeOut::create(0.3f)}),
        engine::DelayTime::create(0.9f),
        engine::Spawn::create({engine::MoveBy::create(0.4f, engine::Vec2(0, 40)), engine::FadeIn::create(0.4f)}),
        engine::CallFunc::create([this]() { endWrongAnswerFeedback(); }),
    }));

    // Only the answer input waits; the hint, answer and coin buttons stay usable.
    m_checkButton->setEnabled(false);
    m_answerEditBox->setEnabled(false);
}

void GameScene::endWrongAnswerFeedback()
{
    // Cleared before the test below, so that a later buttonEnable finds no feedback running and
    // can reopen the input.
    m_feedbackRunning = false;
    // A dialog or popup opened meanwhile keeps the input off; closing it
    // turns the input back on.
    if (m_buttonsDisabled)
        return;
    m_checkButton->setEnabled(true);
    m_answerEditBox->setEnabled(true);
}

// Reopens the menu at once, but the answer input only if no feedback is running. When a dialog
// closes during the wrong-answer animation, endWrongAnswerFeedback does the rest.
void GameScene::buttonEnable()
{
    m_buttonsDisabled = false;
    m_topMenu->setEnabled(true);
    if (!m_feedbackRunning) {
        m_checkButton->setEnabled(true);
        m_answerEditBox->setEnabled(true);
    }
}

// Needs no line for the check button, which is part of m_topMenu. Calls are not counted: a single
// buttonEnable undoes any number of them.
void GameScene::buttonDisable()
{
    m_buttonsDisabled = true;
    m_topMenu->setEnabled(false);
    m_answerEditBox->setEnabled(false);
}

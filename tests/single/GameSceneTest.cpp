/*
 * Plays the question scene through the test harness: it types answers, taps buttons, steps the
 * clock and then reads back labels, switches, sounds and toasts. Tests set up the stage catalogue
 * and MemberInfo first, because play() hands both to a freshly created scene and fills the
 * catalogue only when it is empty. An answer can be submitted in two ways, by closing the keyboard
 * or by pressing the check button, and the two treat spaces differently. Much of the rest pins
 * down timing: which controls are off, for how long, and what may switch them on again. Sounds are
 * cleared after the scene has entered, so that a list of effects covers just the action under
 * test.
 */
#include "single/SingleSceneTest.h"

#include "app/KDEnvironment.h"
#include "net/MemberInfo.h"
#include "net/StageInfo.h"
#include "single/GameScene.h"
#include "single/ResultScene.h"
#include "single/StageScene.h"
#include "widgets/KDPopup.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/ui/EditBox.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"

namespace {

class GameSceneTest : public SingleSceneTest {
protected:
    // Keeps a catalogue the test has already built, so a test with its own stages must add them
    // before calling this; `stages` then has no effect. A stage past the end of the catalogue is
    // allowed.
    GameScene* play(int stage, int stages = 30)
    {
        if (StageInfo::stageInfoList.size() == 0)
            StoreFixtures::fillCatalogue(stages);
        // Set before the scene is created, so that the scene finds the stage as the member's
        // current one from its first frame.
        MemberInfo::CurStage = stage;
        run(GameScene::createScene(stage));
        return h.layer<GameScene>(GameScene::kTag);
    }

    // Types into the box as the keyboard does and closes the keyboard.
    void typeAndClose(GameScene* game, const std::string& text)
    {
        // Ending the edit with Return is itself the submission, so callers must not press the
        // check button as well. The box drops its spaces on the way, which typeAndCheck avoids.
        engine::EditBox* box = game->getAnswerEditBox();
        box->beginEditing();
        box->replaceText(text);
        box->endEditing(engine::EditBoxEndAction::Return);
    }
    // Types without closing the keyboard, then presses the check button.
    void typeAndCheck(GameScene* game, const std::string& text)
    {
        // The edit is left open on purpose: closing it would submit the text by the other route,
        // before the button is pressed.
        game->getAnswerEditBox()->beginEditing();
        game->getAnswerEditBox()->replaceText(text);
        EXPECT_TRUE(h.tap(game->getCheckButton()));
    }
};

TEST_F(GameSceneTest, QuestionsRunThroughTheStageAndOpenTheResult)
{
    GameScene* game = play(3);
    EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 3001);
    // Stage 3 has five questions here, so the number label runs from "3-1" to "3-5". The empty box
    // is checked on each pass, since the previous answer has to be gone by then.
    for (int q = 0; q < 5; ++q) {
        SCOPED_TRACE(q);
        EXPECT_EQ(game->getQuestionNumberLabel()->getString(), "3-" + std::to_string(q + 1));
        EXPECT_EQ(game->getSubjectLabel()->getString(), "주제 3");
        EXPECT_EQ(game->getClueLabel()->getString(), StoreFixtures::exampleOf(3, q));
        EXPECT_EQ(game->getAnswerEditBox()->getText(), "");
        typeAndClose(game, StoreFixtures::answerOf(3, q));
        // The right-answer feedback ends at about 1.5 seconds; until then the old question is
        // still shown.
        h.advance(1.5f);
    }
    // One more frame lets the change of scene take effect before the result layer is looked up.
    h.frame();
    auto* result = h.layer<ResultScene>(ResultScene::kTag);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getStage(), 3);
}

TEST_F(GameSceneTest, ClosingTheKeyboardRemovesSpacesOnly)
{
    const std::string answer = StoreFixtures::answerOf(1, 0); // "정답1가1"
    // `boxAfter` is expected both in the box and as the answer that was compared. "정답 1 가 1" loses
    // its three spaces and matches, while a tab or the two bytes of a no-break space stay and make
    // the answer wrong.
    const struct {
        const char* name;
        std::string typed;
        std::string boxAfter;
        bool right;
    } cases[] = {
        {"spaces between syllables", "정답 1 가 1", answer, true},
        {"leading and trailing spaces", "  " + answer + " ", answer, true},
        {"a trailing tab stays", answer + "\t", answer + "\t", false},
        {"a no-break space stays", answer + "\xC2\xA0", answer + "\xC2\xA0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds a catalogue of one stage for each case; play() then finds it filled and leaves
        // it alone.
        StoreFixtures::fillCatalogue(1);
        GameScene* game = play(1);
        clearSounds();
        typeAndClose(game, c.typed);
        EXPECT_EQ(game->getAnswerEditBox()->getText(), c.boxAfter);
        EXPECT_EQ(game->getTypedAnswer(), c.boxAfter);
        // A single effect is expected: this route plays the verdict without the click that the
        // check button adds.
        EXPECT_EQ(effects(),
                  std::vector<std::string>{c.right ? "sounds/sound_type3_success.wav" : "sounds/sound_type3_fail.mp3"});
    }
}

TEST_F(GameSceneTest, TheCheckButtonComparesByteForByteWithoutRemovingSpaces)
{
    // Added before play(), which therefore does not fill the catalogue and asks for "Apple" as the
    // first answer of stage 1.
    StageInfoItem* item = StoreFixtures::addStage();
    item->AnswerList[0] = "Apple";
    const struct {
        std::string typed;
        // "Ap ple" is wrong here, although closing the keyboard would have turned it into "Apple".
        // Case and a trailing space count too.
        bool right;
    } cases[] = {{"Apple", true}, {"apple", false}, {"Ap ple", false}, {"Apple ", false}, {"Appl", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        GameScene* game = play(1);
        clearSounds();
        typeAndCheck(game, c.typed);
        EXPECT_EQ(game->getTypedAnswer(), c.typed);
        // The order matters: the click comes first, then the verdict.
        EXPECT_EQ(
            effects(),
            (std::vector<std::string>{"sounds/sound_btn_click.mp3",
                                      c.right ? "sounds/sound_type3_success.wav" : "sounds/sound_type3_fail.mp3"}));
        // No time has passed since the tap, so the success sign has to replace the check button at
        // once. After a wrong answer the button stays visible.
        EXPECT_EQ(game->getSuccessSprite()->isVisible(), c.right);
        EXPECT_EQ(game->getCheckButton()->isVisible(), !c.right);
    }
}

TEST_F(GameSceneTest, AnEmptyAnswerOnlyAsksForOne)
{
    GameScene* game = play(1);
    clearSounds();
    EXPECT_TRUE(h.tap(game->getCheckButton()));
    // The click alone, with no verdict sound, shows that the empty text was not judged as a wrong
    // answer.
    EXPECT_EQ(effects(), std::vector<std::string>{"sounds/sound_btn_click.mp3"});
    EXPECT_EQ(toasts(), std::vector<std::string>{"정답을 입력하세요."});
    EXPECT_TRUE(game->getCheckButton()->isEnabled());
    EXPECT_TRUE(game->getAnswerEditBox()->isEnabled());
    EXPECT_TRUE(game->getTopMenu()->isEnabled());
    // No running action means that no timed feedback was started, so nothing is left to lock or
    // unlock the button later.
    EXPECT_EQ(game->getCheckButton()->getNumberOfRunningActions(), 0u);
}

TEST_F(GameSceneTest, WrongAnswerLocksOnlyTheInputFor1point6Seconds)
{
    GameScene* game = play(1);
    typeAndCheck(game, "오답");
    EXPECT_FALSE(game->getCheckButton()->isEnabled());
    EXPECT_FALSE(game->getAnswerEditBox()->isEnabled());
    // The wrong text stays in the box, so the player can correct it instead of typing it again.
    EXPECT_EQ(game->getAnswerEditBox()->getText(), "오답");

    // 1.59 seconds is just inside the lock, and the further 0.02 below makes 1.61, just past it. A
    // change to the 1.6 seconds in either direction by more than a hundredth fails one of the two
    // checks.
    h.advance(1.59f);
    EXPECT_FALSE(game->getCheckButton()->isEnabled());
    EXPECT_FALSE(game->getAnswerEditBox()->isEnabled());
    // The rest of the top menu works meanwhile.
    EXPECT_TRUE(game->getTopMenu()->isEnabled());
    EXPECT_TRUE(game->getHintButton()->isEnabled());
    EXPECT_TRUE(game->getAnswerButton()->isEnabled());

    h.advance(0.02f);
    EXPECT_TRUE(game->getCheckButton()->isEnabled());
    EXPECT_TRUE(game->getAnswerEditBox()->isEnabled());
    // The feedback must leave the button fully opaque and at its resting place, or repeated wrong
    // answers would leave it altered.
    EXPECT_EQ(game->getCheckButton()->getOpacity(), 255);
    EXPECT_EQ(game->getCheckButton()->getPosition(), engine::Vec2(360, 253));
    // The wrong sign went back down and out of sight, still shown.
    EXPECT_TRUE(game->getWrongSprite()->isVisible());
    EXPECT_EQ(game->getWrongSprite()->getOpacity(), 0);
}

TEST_F(GameSceneTest, HintBoughtDuringTheWrongFeedbackKeepsTheInputOffUntilClosed)
{
    MemberInfo::Coin = 30;
    GameScene* game = play(1);
    typeAndCheck(game, "오답");
    // The hint is bought 0.5 seconds into the 1.6-second lock, so two reasons to keep the input
    // off overlap.
    h.advance(0.5f);
    EXPECT_TRUE(h.tap(game->getHintButton()));
    KDPopup* popup = popupOf(game);
    ASSERT_NE(popup, nullptr);
    // Confirms the purchase by calling the popup's handler directly; the reply below is asserted
    // because the hint dialog depends on a request being out.
    popup->rightBtnCallBack(nullptr);
    ASSERT_TRUE(h.reply("UpdateShowAnswer.jsp", R"({"result":1,"Coin":20})"));
    ASSERT_NE(game->getChildByTag(GameScene::kHintDialogTag), nullptr);

    // Now 2.0 seconds after the wrong answer. The lock has run out, but its end must not switch
    // the input on beneath the open hint dialog; closing the dialog does that.
    h.advance(1.5f);
    EXPECT_FALSE(game->getCheckButton()->isEnabled());
    EXPECT_FALSE(game->getAnswerEditBox()->isEnabled());
    game->hintDialogCloseBtnCallBack(nullptr);
    EXPECT_TRUE(game->getCheckButton()->isEnabled());
    EXPECT_TRUE(game->getAnswerEditBox()->isEnabled());
}

TEST_F(GameSceneTest, RightAnswerLocksEverythingUntilTheNextQuestion)
{
    GameScene* game = play(2);
    typeAndCheck(game, StoreFixtures::answerOf(2, 0));
    // Unlike a wrong answer, a right one switches off the whole top menu, so no hint or answer can
    // be bought for a question already solved.
    EXPECT_FALSE(game->getTopMenu()->isEnabled());
    EXPECT_FALSE(game->getAnswerEditBox()->isEnabled());
    h.advance(0.1f);
    EXPECT_NEAR(game->getSuccessSprite()->getScale(), 1.2f, 0.01f);
    // 0.1 + 1.38 = 1.48 seconds keeps the old question, and the 0.04 below makes 1.52 and brings
    // the next one. The switch therefore falls at about 1.5 seconds.
    h.advance(1.38f);
    EXPECT_EQ(game->getQuestionNumberLabel()->getString(), "2-1");
    h.advance(0.04f);
    EXPECT_EQ(game->getQuestionNumberLabel()->getString(), "2-2");
    EXPECT_TRUE(game->getTopMenu()->isEnabled());
    EXPECT_TRUE(game->getCheckButton()->isEnabled());
    EXPECT_TRUE(game->getCheckButton()->isVisible());
    EXPECT_FALSE(game->getSuccessSprite()->isVisible());
    EXPECT_EQ(game->getAnswerEditBox()->getText(), "");
}

TEST_F(GameSceneTest, ShortListsEndTheStageEarlyAndNeverReadPastThem)
{
    // Three questions, but a hint for just the first. The missing hints must not shorten the
    // stage: all three questions are still asked before the result opens.
    StageInfoItem* item = StoreFixtures::addStage(3);
    item->HintList.resize(1);
    StoreFixtures::addStage();
    GameScene* game = play(1);
    for (int q = 0; q < 3; ++q) {
        SCOPED_TRACE(q);
        EXPECT_EQ(game->getClueLabel()->getString(), StoreFixtures::exampleOf(1, q));
        typeAndClose(game, StoreFixtures::answerOf(1, q));
        h.advance(1.5f);
    }
    h.frame();
    auto* result = h.layer<ResultScene>(ResultScene::kTag);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getStage(), 1);
}

TEST_F(GameSceneTest, AStagePastTheCatalogueLeavesTheControlsUsable)
{
    StoreFixtures::fillCatalogue(2);
    // Only two stages exist, so there is no question to show: the number label still reads "9-1",
    // but the clue is empty.
    GameScene* game = play(9);
    EXPECT_EQ(game->getQuestionNumberLabel()->getString(), "9-1");
    EXPECT_EQ(game->getClueLabel()->getString(), "");
    typeAndClose(game, "아무거나");
    // Two seconds outlast both the 1.5-second and the 1.6-second feedback, so a control still off
    // now would stay off for good.
    h.advance(2);
    EXPECT_TRUE(game->getTopMenu()->isEnabled());
    EXPECT_TRUE(game->getCheckButton()->isEnabled());
    h.back();
    h.frame();
    EXPECT_NE(h.layer<StageScene>(StageScene::kTag), nullptr);
}

TEST_F(GameSceneTest, LayoutOfTheBoard)
{
    MemberInfo::Coin = 2500;
    GameScene* game = play(1);
    EXPECT_EQ(game->getCoinLabel()->getString(), "2,500");
    EXPECT_EQ(game->getAnswerButton()->getPosition(), engine::Vec2(12, 1090));
    EXPECT_EQ(game->getHintButton()->getPosition(), engine::Vec2(708, 1090));
    // The anchor makes x = 708 the button's right edge, 12 short of a width of 720.
    EXPECT_EQ(game->getHintButton()->getAnchorPoint(), engine::Vec2(1, 0));
    EXPECT_EQ(game->getCheckButton()->getAnchorPoint(), engine::Vec2(0.5f, 0));
    engine::EditBox* box = game->getAnswerEditBox();
    EXPECT_EQ(box->getPosition(), engine::Vec2(137, 425));
    EXPECT_EQ(box->getContentSize(), engine::Size(444, 66));
    EXPECT_EQ(box->getMaxLength(), 11);
    EXPECT_EQ(box->getPlaceHolder(), "입력");
    EXPECT_EQ(box->getInputFlag(), engine::EditBoxInputFlag::Sensitive);
    EXPECT_EQ(box->getReturnType(), engine::EditBoxReturnType::Done);
    EXPECT_EQ(game->getClueLabel()->getPosition(), engine::Vec2(316, 850));
    EXPECT_FLOAT_EQ(game->getClueLabel()->getFontSize(), 60);
    EXPECT_EQ(game->getProgressSprite()->getLocalZOrder(), 10000);
    EXPECT_FALSE(game->getProgressSprite()->isVisible());
    EXPECT_EQ(game->getWrongSprite()->getLocalZOrder(), 1);
    // The resting height is half the sign's own height plus 280, so it follows the image if that
    // changes size.
    EXPECT_FLOAT_EQ(game->getWrongSprite()->getPositionY(), game->getWrongSprite()->getContentSize().height / 2 + 280);
}

TEST_F(GameSceneTest, EnteringPreloadsAFullScreenAdAndTakesNoOfferCredit)
{
    play(1);
    EXPECT_EQ(h.activity().count("JniAdmobInterstitialLoad"), 1);
    // The offer wall is checked on entering the stage selection instead, as the stage scene tests
    // expect.
    EXPECT_EQ(h.activity().count("JniOfferWallPointCheck"), 0);
}

TEST_F(GameSceneTest, ACoinButtonClicksAndOpensItsLayerOverTheSwitchedOffMenu)
{
    GameScene* game = play(1);
    clearSounds();
    // Taken by position: the free coin button must remain the first item of the top menu.
    engine::Node* freeButton = game->getTopMenu()->getChildren().at(0);
    EXPECT_TRUE(h.tap(freeButton));
    EXPECT_EQ(effects(), (std::vector<std::string>{"sounds/sound_btn_click.mp3"}));
    EXPECT_FALSE(game->getTopMenu()->isEnabled());
    EXPECT_FALSE(game->getAnswerEditBox()->isEnabled());
    EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 3003);
}

TEST_F(GameSceneTest, TheWaitOverlayHoldsTheInputAlsoPastTheWrongFeedback)
{
    GameScene* game = play(1);
    typeAndCheck(game, "오답");
    KDEnvironment::getInstance()->showProgress();
    EXPECT_FALSE(game->getTopMenu()->isEnabled());
    // Past the 1.6-second lock while the overlay is still up. The end of the feedback must not
    // release the input; hideProgress does, and it has to restore the menu, the button and the box
    // together.
    h.advance(2);
    EXPECT_FALSE(game->getCheckButton()->isEnabled());
    EXPECT_FALSE(game->getAnswerEditBox()->isEnabled());
    KDEnvironment::getInstance()->hideProgress();
    EXPECT_TRUE(game->getTopMenu()->isEnabled());
    EXPECT_TRUE(game->getCheckButton()->isEnabled());
    EXPECT_TRUE(game->getAnswerEditBox()->isEnabled());
}

TEST_F(GameSceneTest, BackKeyOpensANewStageSelectionAndForgetsTheStage)
{
    GameScene* game = play(1);
    typeAndClose(game, StoreFixtures::answerOf(1, 0));
    // Moves on to question "1-2", so that the "1-1" expected at the end proves that progress
    // within a stage is not kept.
    h.advance(1.5f);
    h.back();
    h.frame();
    EXPECT_NE(h.layer<StageScene>(StageScene::kTag), nullptr);
    EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 2001);
    run(GameScene::createScene(1));
    EXPECT_EQ(h.layer<GameScene>(GameScene::kTag)->getQuestionNumberLabel()->getString(), "1-1");
}

} // namespace

/*
 * Checks how the game scene sells a hint or an answer for coins, from the confirmation popup
 * through the UpdateShowAnswer.jsp request to the dialog with the bought text, and how the back
 * key behaves along the way. The usual path is play(), which opens stage 2 with a given number of
 * coins, then buy(), which taps a button and accepts the popup, and then a server reply supplied
 * by the test. The coins and the stage list are static data shared with the scene, so they are set
 * before it is created. The screen code tracks the state: 3001 is plain play, 3005 belongs to the
 * hint and 3002 to the answer.
 */
#include "single/SingleSceneTest.h"

#include "app/KDEnvironment.h"
#include "app/NativeCallbacks.h"
#include "net/MemberInfo.h"
#include "net/StageInfo.h"
#include "net/StageInfoItem.h"
#include "single/GameScene.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/ui/EditBox.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"

namespace {

class GameSceneHintsTest : public SingleSceneTest {
protected:
    // Builds a new scene on every call, so the cases of a loop do not inherit popups or bought
    // hints. The returned layer belongs to the scene and must not be used after the next call.
    GameScene* play(int coins)
    {
        StoreFixtures::fillCatalogue(3);
        MemberInfo::Coin = coins;
        // Stage 2 opens at its first question, "2-1", whose texts are hintOf(2, 0) and answerOf(2,
        // 0).
        run(GameScene::createScene(2));
        return h.layer<GameScene>(GameScene::kTag);
    }
    int screen() { return KDEnvironment::getInstance()->getCurSceneScreen(); }
    // Counts requests since the last clearRecord, answered ones included, so a loop that expects a
    // count for each case has to clear first.
    size_t requests() { return h.http().requests().size(); }
    // Goes through a whole edit, since closing with Return is what submits the text as the
    // player's answer.
    void typeAndClose(GameScene* game, const std::string& text)
    {
        game->getAnswerEditBox()->beginEditing();
        game->getAnswerEditBox()->replaceText(text);
        game->getAnswerEditBox()->endEditing(engine::EditBoxEndAction::Return);
    }

    // Presses the hint or answer button and answers the popup with "예".
    void buy(GameScene* game, engine::Node* button)
    {
        // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
        ASSERT_TRUE(h.tap(button));
        KDPopup* popup = popupOf(game);
        ASSERT_NE(popup, nullptr);
        // The right button is "예"; its callback is called directly, with no sender.
        popup->rightBtnCallBack(nullptr);
    }
    // Reads the first label in the dialog's panel, which is the first child of the dimmer. A
    // missing dialog or label gives a text in brackets, so a comparison fails with a readable
    // message instead of a crash.
    static std::string dialogText(GameScene* game, int tag)
    {
        engine::Node* dimmer = game->getChildByTag(tag);
        if (!dimmer || dimmer->getChildrenCount() == 0)
            return "(no dialog)";
        engine::Node* panel = dimmer->getChildren().at(0);
        for (engine::Node* child : panel->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child))
                return label->getString();
        return "(no text)";
    }
};

// Tries both sides of each price: an answer costs 15 and a hint 10, so exactly that many coins
// send a request and one coin less does not.
TEST_F(GameSceneHintsTest, ThePriceDecidesWhetherARequestIsSent)
{
    const struct {
        const char* name;
        bool answer;
        int coins;
        bool sent;
    } cases[] = {
        {"answer with 15", true, 15, true},
        {"answer with 14", true, 14, false},
        {"hint with 10", false, 10, true},
        {"hint with 9", false, 9, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the request sent by the first case would be counted in the next ones.
        h.http().clearRecord();
        GameScene* game = play(c.coins);
        buy(game, c.answer ? game->getAnswerButton() : game->getHintButton());
        ASSERT_EQ(requests(), c.sent ? 1u : 0u);
        if (c.sent) {
            const std::string body = h.http().requests().front().bodyText();
            // The two purchases use the same request and differ in its Type field.
            EXPECT_NE(body.find(c.answer ? "Type=1" : "Type=0"), std::string::npos) << body;
            // No reply has been given yet, so the scene must still be waiting: spinner on, menu
            // locked and the purchase's screen code in place.
            EXPECT_TRUE(game->getProgressSprite()->isVisible());
            EXPECT_FALSE(game->getTopMenu()->isEnabled());
            EXPECT_EQ(screen(), c.answer ? 3002 : 3005);
        } else {
            // Too few coins are noticed before anything is sent. The controls that the popup
            // locked have to be free again and the balance untouched.
            EXPECT_EQ(toasts(), std::vector<std::string>{"코인이 부족합니다. 충전 후 재시도 해주세요."});
            EXPECT_TRUE(game->getTopMenu()->isEnabled());
            EXPECT_TRUE(game->getAnswerEditBox()->isEnabled());
            EXPECT_EQ(screen(), 3001);
            EXPECT_EQ(MemberInfo::Coin, c.coins);
        }
    }
}

TEST_F(GameSceneHintsTest, ConfirmationPopups)
{
    const struct {
        bool answer;
        const char* title;
        const char* message;
        int tag;
    } cases[] = {
        {true, "정답보기", "코인 15개를 사용하여 정답을 보시겠습니까?", GameScene::kAnswerPopupTag},
        {false, "힌트보기", "코인 10개를 사용하여 힌트를 보시겠습니까?", GameScene::kHintPopupTag},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // With 100 coins the price is no obstacle to either purchase.
        GameScene* game = play(100);
        // Drops the sounds made so far, so that the list below holds only the tap's click.
        clearSounds();
        ASSERT_TRUE(h.tap(c.answer ? game->getAnswerButton() : game->getHintButton()));
        EXPECT_EQ(effects(), std::vector<std::string>{"sounds/sound_btn_click.mp3"});
        KDPopup* popup = popupOf(game);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getPopupTag(), c.tag);
        EXPECT_EQ(popup->getLocalZOrder(), 1000);
        // Collects the labels that sit directly in the panel, in child order, so the title must
        // come before the message.
        std::vector<std::string> texts;
        for (engine::Node* child : popup->getChildren().at(0)->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child))
                texts.push_back(label->getString());
        EXPECT_EQ(texts, (std::vector<std::string>{c.title, c.message}));
        EXPECT_FALSE(game->getTopMenu()->isEnabled());
        EXPECT_FALSE(game->getAnswerEditBox()->isEnabled());

        // "아니요": nothing charged, everything back.
        popup->leftBtnCallBack(nullptr);
        EXPECT_EQ(popupOf(game), nullptr);
        EXPECT_TRUE(game->getTopMenu()->isEnabled());
        EXPECT_TRUE(game->getAnswerEditBox()->isEnabled());
        EXPECT_EQ(screen(), 3001);
        // The record is not cleared in this loop, so zero also means that the earlier case sent
        // nothing.
        EXPECT_EQ(requests(), 0u);
    }
}

TEST_F(GameSceneHintsTest, BoughtHintShowsWithTheServersBalanceAndReopensForFree)
{
    // 25 coins less the price of 10 would be 15. The reply says 12, so the label shows whether the
    // server's balance or a local subtraction was used.
    GameScene* game = play(25);
    buy(game, game->getHintButton());
    ASSERT_TRUE(h.reply("UpdateShowAnswer.jsp", R"({"result":1,"Coin":12})"));
    EXPECT_EQ(game->getCoinLabel()->getString(), "12");
    EXPECT_FALSE(game->getProgressSprite()->isVisible());
    EXPECT_TRUE(game->isHintShown());
    EXPECT_FALSE(game->isAnswerShown());
    EXPECT_EQ(dialogText(game, GameScene::kHintDialogTag), StoreFixtures::hintOf(2, 0));
    EXPECT_EQ(game->getChildByTag(GameScene::kHintDialogTag)->getLocalZOrder(), 1000);
    EXPECT_FALSE(game->getTopMenu()->isEnabled());
    EXPECT_EQ(screen(), 3005);

    // Closing the dialog, not receiving the reply, is what unlocks the menu and brings back code
    // 3001.
    game->hintDialogCloseBtnCallBack(nullptr);
    EXPECT_EQ(game->getChildByTag(GameScene::kHintDialogTag), nullptr);
    EXPECT_TRUE(game->getTopMenu()->isEnabled());
    EXPECT_EQ(screen(), 3001);

    // Again: the dialog at once, no popup, no request.
    ASSERT_TRUE(h.tap(game->getHintButton()));
    EXPECT_EQ(popupOf(game), nullptr);
    EXPECT_EQ(dialogText(game, GameScene::kHintDialogTag), StoreFixtures::hintOf(2, 0));
    // Still the one request from the purchase, so reopening cost nothing.
    EXPECT_EQ(requests(), 1u);
    game->hintDialogCloseBtnCallBack(nullptr);

    // The hint does not unlock the answer.
    ASSERT_TRUE(h.tap(game->getAnswerButton()));
    // A popup here means that the answer still has to be bought; it is declined so that the
    // controls are free for typing.
    EXPECT_NE(popupOf(game), nullptr);
    popupOf(game)->leftBtnCallBack(nullptr);

    // The next question asks again.
    game->getAnswerEditBox()->beginEditing();
    // The right answer for question 2-1, which moves the game on.
    game->getAnswerEditBox()->replaceText(StoreFixtures::answerOf(2, 0));
    game->getAnswerEditBox()->endEditing(engine::EditBoxEndAction::Return);
    // The next question does not come at once, so time has to pass before its number is checked.
    h.advance(1.6f);
    EXPECT_EQ(game->getQuestionNumberLabel()->getString(), "2-2");
    // What was bought belongs to one question, so the mark is gone on the next and the hint button
    // asks again.
    EXPECT_FALSE(game->isHintShown());
    ASSERT_TRUE(h.tap(game->getHintButton()));
    EXPECT_NE(popupOf(game), nullptr);
}

TEST_F(GameSceneHintsTest, BoughtAnswerShowsTheCurrentAnswer)
{
    // Exactly the price, so the balance may reach zero.
    GameScene* game = play(15);
    buy(game, game->getAnswerButton());
    ASSERT_TRUE(h.reply("UpdateShowAnswer.jsp", R"({"result":1,"Coin":0})"));
    EXPECT_EQ(game->getCoinLabel()->getString(), "0");
    EXPECT_TRUE(game->isAnswerShown());
    EXPECT_FALSE(game->isHintShown());
    EXPECT_EQ(dialogText(game, GameScene::kAnswerDialogTag), StoreFixtures::answerOf(2, 0));
    game->answerDialogCloseBtnCallBack(nullptr);
    // The answer is not typed in for the player.
    EXPECT_EQ(game->getAnswerEditBox()->getText(), "");
    // Seeing the answer does not solve the question; the game stays on it until the player types
    // the answer.
    EXPECT_EQ(game->getQuestionNumberLabel()->getString(), "2-1");
}

// Only result -100 gets the message about missing coins; another code, a body that is not JSON and
// a lost connection share the general one.
TEST_F(GameSceneHintsTest, FailedPurchasesTellWhyAndChangeNothing)
{
    const struct {
        const char* name;
        const char* body; // null: no answer at all
        const char* toast;
    } cases[] = {
        {"server says coins are short", R"({"result":-100})", "코인이 부족합니다. 충전 후 재시도 해주세요."},
        {"another refusal", R"({"result":-200})", "통신 중 오류가 발생하였습니다. 재시도 해주세요."},
        {"unreadable reply", "<html>", "통신 중 오류가 발생하였습니다. 재시도 해주세요."},
        {"no answer", nullptr, "통신 중 오류가 발생하였습니다. 재시도 해주세요."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameScene* game = play(50);
        buy(game, game->getHintButton());
        // A null body makes the request itself fail instead of answering it.
        ASSERT_TRUE(c.body ? h.reply("UpdateShowAnswer.jsp", c.body) : h.failRequest("UpdateShowAnswer.jsp"));
        EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
        // Coins taken before the reply arrived would show up here as 40.
        EXPECT_EQ(MemberInfo::Coin, 50);
        EXPECT_EQ(game->getCoinLabel()->getString(), "50");
        EXPECT_FALSE(game->isHintShown());
        EXPECT_EQ(game->getChildByTag(GameScene::kHintDialogTag), nullptr);
        EXPECT_FALSE(game->getProgressSprite()->isVisible());
        EXPECT_TRUE(game->getTopMenu()->isEnabled());
        EXPECT_EQ(screen(), 3001);
    }
}

TEST_F(GameSceneHintsTest, NativeAlertAnswersActLikeThePopup)
{
    GameScene* game = play(10);
    // Sets by hand the state that an open hint popup leaves behind, because the answer comes
    // straight from the native alert here.
    game->buttonDisable();
    KDEnvironment::getInstance()->setCurSceneScreen(3005);
    // The tag alone tells which purchase was accepted; 10 coins are just enough for the hint, so
    // the request goes out.
    game->onKDEnvironmentAlertDone(GameScene::kHintPopupTag);
    EXPECT_EQ(requests(), 1u);

    // A cancel unlocks the controls and restores the code, as "아니요" does in the popup.
    game->onKDEnvironmentAlertCancel(GameScene::kAnswerPopupTag);
    EXPECT_TRUE(game->getTopMenu()->isEnabled());
    EXPECT_EQ(screen(), 3001);
    // A tag that is neither popup's must not start a purchase, so the count stays at 1.
    game->onKDEnvironmentAlertDone(1234);
    EXPECT_EQ(requests(), 1u);
}

TEST_F(GameSceneHintsTest, BackKeyClosesTheDialogs)
{
    for (bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        GameScene* game = play(100);
        buy(game, answer ? game->getAnswerButton() : game->getHintButton());
        // One reply serves both purchases; the balance in it plays no part in this test.
        ASSERT_TRUE(h.reply("UpdateShowAnswer.jsp", R"({"result":1,"Coin":85})"));
        const int tag = answer ? GameScene::kAnswerDialogTag : GameScene::kHintDialogTag;
        ASSERT_NE(game->getChildByTag(tag), nullptr);
        h.back();
        EXPECT_EQ(game->getChildByTag(tag), nullptr);
        EXPECT_TRUE(game->getTopMenu()->isEnabled());
        EXPECT_EQ(screen(), 3001);
        // The same layer is still there: the dialog used up the key press, so the scene was not
        // left.
        EXPECT_EQ(h.layer<GameScene>(GameScene::kTag), game);
    }
}

TEST_F(GameSceneHintsTest, BackKeyWhileTheConfirmationIsUpTakesItAway)
{
    GameScene* game = play(100);
    ASSERT_TRUE(h.tap(game->getHintButton()));
    ASSERT_NE(popupOf(game), nullptr);
    // One press works like "아니요": the popup goes, the controls come back and the game stays open.
    h.back();
    EXPECT_EQ(popupOf(game), nullptr);
    EXPECT_TRUE(game->getTopMenu()->isEnabled());
    EXPECT_EQ(screen(), 3001);
}

// Server texts of any length stay clear of the controls around them.
TEST_F(GameSceneHintsTest, ServerTextsStayInsideTheirAreas)
{
    // Each syllable takes three bytes in UTF-8, so this text is 300,000 bytes long.
    std::string hundredThousand;
    for (int i = 0; i < 100000; ++i)
        hundredThousand += "가";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"short", "동물"},
        {"a hint wider than the panel", "나무를 잘 타고 바나나를 좋아해요"},
        {"twenty characters", "가나다라마바사아자차카타파하가나다라마바"},
        {"many lines", "첫째 줄\n둘째 줄\n셋째 줄\n넷째 줄\n다섯째 줄\n여섯째 줄\n일곱째 줄"},
        {"no place to break", std::string(300, 'W')},
        {"100,000 characters", hundredThousand},
    };
    // Touching an edge still counts as inside.
    auto inside = [](const engine::Rect& box, float left, float bottom, float right, float top) {
        return box.minX() >= left && box.minY() >= bottom && box.maxX() <= right && box.maxY() <= top;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixtures::fillCatalogue(3);
        // The list starts at 0, so index 1 is stage 2, the one opened below. Its texts are
        // replaced before the scene exists, so the first question is laid out with them.
        StageInfoItem* item = StageInfo::stageInfoList.at(1);
        item->Subject = c.text;
        item->ExampleList[0] = c.text;
        item->HintList[0] = c.text;
        item->AnswerList[0] = c.text;
        MemberInfo::Coin = 100;
        run(GameScene::createScene(2));
        GameScene* game = h.layer<GameScene>(GameScene::kTag);

        // The subject in its pill between the answer and hint buttons, the
        // clue on the board under its caption.
        const engine::Rect answerButton = game->getAnswerButton()->getWorldBoundingBox();
        const engine::Rect hintButton = game->getHintButton()->getWorldBoundingBox();
        // The subject has a band 60 units high, from 1077 to 1137, and its sides are the inner
        // edges of the two buttons.
        EXPECT_TRUE(
            inside(game->getSubjectLabel()->getWorldBoundingBox(), answerButton.maxX(), 1077, hintButton.minX(), 1137));
        EXPECT_TRUE(inside(game->getClueLabel()->getWorldBoundingBox(), 40, 705, 592, 955));
        if (c.text.size() < 100) {
            EXPECT_EQ(game->getSubjectLabel()->getString(), c.text) << "what fits is shown whole";
        }

        // The hint comes first and leaves 90 coins by the server's reply, which still covers the
        // answer's 15.
        for (bool answer : {false, true}) {
            buy(game, answer ? game->getAnswerButton() : game->getHintButton());
            ASSERT_TRUE(h.reply("UpdateShowAnswer.jsp", R"({"result":1,"Coin":90})"));
            engine::Node* dimmer =
                game->getChildByTag(answer ? GameScene::kAnswerDialogTag : GameScene::kHintDialogTag);
            ASSERT_NE(dimmer, nullptr);
            engine::Node* panel = dimmer->getChildren().at(0);
            const engine::Label* label = nullptr;
            const engine::Node* menu = nullptr;
            // Every child that is not a label is taken for the menu, so another kind of child
            // added to the panel could end up here instead.
            for (engine::Node* child : panel->getChildren()) {
                if (auto* text = dynamic_cast<engine::Label*>(child))
                    label = text;
                else
                    menu = child;
            }
            ASSERT_NE(label, nullptr);
            ASSERT_NE(menu, nullptr);
            const engine::Rect panelBox = panel->getWorldBoundingBox();
            // The menu's own box says nothing about where the button is, so its first item is
            // measured.
            const engine::Rect closeBox = menu->getChildren().at(0)->getWorldBoundingBox();
            // Below the panel's own title, above its close button.
            EXPECT_TRUE(inside(label->getWorldBoundingBox(), panelBox.minX(), closeBox.maxY(), panelBox.maxX(),
                               panelBox.maxY() - 90));
            // Closes the dialog; otherwise the menu would still be locked when the next purchase
            // taps its button.
            h.back();
        }
    }

    // A short text after a long one is back at full size.
    StageInfoItem* item = StageInfo::stageInfoList.at(1);
    // This is the scene of the loop's last case, so its clue has just been the longest text.
    GameScene* game = h.layer<GameScene>(GameScene::kTag);
    // The scene already exists, so this relies on it reading the stage list again when it judges
    // the answer and shows the next question.
    item->ExampleList[1] = "ㄱㄴ";
    item->AnswerList[0] = "정답";
    typeAndClose(game, "정답");
    h.advance(1.6f);
    EXPECT_TRUE(game->getClueLabel()->getString() == "ㄱㄴ");
    // 60 is the full font size; a size reduced for the long clue must not carry over.
    EXPECT_FLOAT_EQ(game->getClueLabel()->getFontSize(), 60);
}

// Presses the back key between request and reply. Leaving then would lose a purchase that the
// server may already have charged, so the scene has to stay until the reply is in.
TEST_F(GameSceneHintsTest, BackKeyWaitsForAPurchaseOnItsWay)
{
    const struct {
        bool answer;
        const char* reply;
        bool bought;
    } cases[] = {
        {false, R"({"result":1,"Coin":90})", true},
        {true, R"({"result":1,"Coin":85})", true},
        {false, R"({"result":-100})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        h.http().clearRecord();
        GameScene* game = play(100);
        buy(game, c.answer ? game->getAnswerButton() : game->getHintButton());
        const int code = c.answer ? 3002 : 3005;
        const int dialog = c.answer ? GameScene::kAnswerDialogTag : GameScene::kHintDialogTag;
        // Two presses, so that a second one cannot get through after the first was held back; the
        // frame gives a scene change the chance to happen.
        h.back();
        h.back();
        h.frame();
        EXPECT_EQ(h.layer<GameScene>(GameScene::kTag), game);
        EXPECT_EQ(screen(), code);
        EXPECT_FALSE(game->getTopMenu()->isEnabled()) << "no second purchase can start";
        EXPECT_TRUE(game->isPurchasing());

        ASSERT_TRUE(h.reply("UpdateShowAnswer.jsp", c.reply));
        // The presses neither repeated nor replaced the request.
        EXPECT_EQ(requests(), 1u);
        if (c.bought) {
            EXPECT_EQ(game->getCoinLabel()->getString(), std::to_string(MemberInfo::Coin));
            ASSERT_NE(game->getChildByTag(dialog), nullptr);
            // A code put back to 3001 by the earlier presses would show up here.
            EXPECT_EQ(screen(), code) << "the screen code matches the dialog on screen";
            EXPECT_FALSE(game->getTopMenu()->isEnabled());
            // Now the back key closes the dialog, and only the next one leaves.
            h.back();
            EXPECT_EQ(game->getChildByTag(dialog), nullptr);
            EXPECT_EQ(screen(), 3001);
            EXPECT_TRUE(game->getTopMenu()->isEnabled());
        } else {
            // A refusal opens no dialog, so the scene goes straight back to plain play.
            EXPECT_EQ(game->getChildByTag(dialog), nullptr);
            EXPECT_EQ(screen(), 3001);
            EXPECT_TRUE(game->getTopMenu()->isEnabled());
        }
        // With no dialog or purchase left, the same key now leaves the game; the layer is gone
        // after one more frame.
        h.back();
        h.frame();
        EXPECT_EQ(h.layer<GameScene>(GameScene::kTag), nullptr);
    }
}

} // namespace

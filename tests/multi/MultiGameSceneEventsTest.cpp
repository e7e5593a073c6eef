// The race's realtime events, its chat and the ways out of it: the
// announcement of a winner and the next question, late words, players
// leaving, the leave question, and the connection ending.
#include "multi/RaceSceneTest.h"

#include "app/AppDelegate.h"
#include "app/KDEnvironment.h"
#include "net/MemberInfo.h"
#include "net/MultiGameInfo.h"
#include "widgets/KDPopup.h"

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/ui/EditBox.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"
#include "engine/scene/ui/ScrollView.h"

#include <limits>

namespace {

constexpr int kMainMenuTag = 1001;

// An empty chat gives an empty string; without that check size() - 1 would wrap round to a huge
// unsigned index.
std::string lastChatLine(const MultiGameScene* race)
{
    const auto& lines = race->getChatLines();
    return lines.size() == 0 ? std::string() : lines.at(lines.size() - 1)->getString();
}

// Walks the popup's node tree with its own stack and keeps the longest label text. Length is in
// bytes, so a Hangul syllable counts 3. A tie keeps the label found first, and a popup without
// labels gives "". The popup must not be null.
std::string popupMessage(KDPopup* popup)
{
    // The message is the panel's wrapped label; the title and buttons are short.
    std::string longest;
    std::vector<engine::Node*> pending{popup};
    while (!pending.empty()) {
        engine::Node* node = pending.back();
        pending.pop_back();
        // The cast gives null for nodes that are not labels; their children are still visited
        // below, since labels may sit deeper in the tree.
        if (auto* label = dynamic_cast<engine::Label*>(node))
            if (label->getString().size() > longest.size())
                longest = label->getString();
        for (engine::Node* child : node->getChildren())
            pending.push_back(child);
    }
    return longest;
}

} // namespace

TEST_F(RaceSceneTest, AnAnnouncementCountsThePointRevealsAndPutsUpTheNextQuestion)
{
    MultiGameScene* layer = startRace();
    ASSERT_NE(layer, nullptr);
    // Kept to show later that the board stays as it was for the whole reveal.
    const std::vector<std::string> firstTiles = layer->getTileTexts();

    // The announcement carries the stage and the question that come next, while the point and the
    // chat line concern the question on the board: stage 2 and record 1 are announced, yet the
    // line names "호랑이".
    deliver("N", won(2, 1, 0, kMe));
    EXPECT_TRUE(layer->isQuestionClosed());
    EXPECT_EQ(MultiGameInfo::Stage, 2);
    EXPECT_EQ(MemberInfo::MyScore, 41);
    EXPECT_EQ(MultiGameInfo::PlayerList.at(kMe)->CorrectCount, 1);
    EXPECT_EQ(MultiGameInfo::PlayerList.at(kMe)->CountLabel->getString(), "1");
    EXPECT_EQ(lastChatLine(layer), "[정답] [호랑이]을(를) [나]님께서 맞히셨습니다");
    EXPECT_EQ(layer->getExampleLabel()->getString(), "호랑이");
    EXPECT_EQ(layer->getMarkImage()->getImagePath(), "images/multi/multi_game_answer.png");
    EXPECT_EQ(effects().back(), "sounds/sound_type3_success.wav");

    // 1.7 s later, and not before, the next question.
    h.advance(1.65f);
    EXPECT_EQ(layer->getAnswer(), "호랑이");
    EXPECT_EQ(layer->getTileTexts(), firstTiles);
    h.advance(0.1f);
    // 1.65 s plus 0.1 s makes 1.75 s, so the two steps lie 0.05 s either side of the 1.7 s mark.
    EXPECT_EQ(layer->getAnswer(), "대한민국");
    EXPECT_EQ(layer->getPreviousAnswer(), "호랑이");
    // Stage 2 comes from the announcement and "주제1" from record 1, the first index passed to
    // won().
    EXPECT_EQ(layer->getTopicLabel()->getString(), "2스테이지 : 주제1");
    EXPECT_EQ(layer->getExampleLabel()->getString(), raceQuestion(1, 0).example);
    EXPECT_FALSE(layer->isQuestionClosed());
    EXPECT_TRUE(layer->getTileMenu()->isEnabled());
    // One slot for each of the four syllables of "대한민국".
    EXPECT_EQ(layer->getAnswerSlots().size(), 4u);

    // Somebody else's win counts for them only.
    deliver("N", won(3, 2, 0, "나래"));
    EXPECT_EQ(MultiGameInfo::PlayerList.at("나래")->CountLabel->getString(), "1");
    // Unchanged from the 41 above: MyScore moves for the player's own wins alone.
    EXPECT_EQ(MemberInfo::MyScore, 41);
    // A winner who is not on the board still gets the line.
    h.advance(1.75f);
    // By now the question announced before, record 2 item 0, is on the board. Its answer is "사과",
    // which is why the line below names that word and not one from this announcement.
    deliver("N", won(4, 2, 1, "모르는이"));
    EXPECT_EQ(lastChatLine(layer), "[정답] [사과]을(를) [모르는이]님께서 맞히셨습니다");
    // Hearing announcements makes the client send nothing back.
    EXPECT_EQ(sent(), std::vector<std::string>{});
}

TEST_F(RaceSceneTest, AnAnnouncedQuestionOutsideTheCatalogueIsPutUpEmpty)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    // The catalogue has three records, so 3 is one past its end. {0, 5} and {0, -1} name a record
    // that exists and a question that does not. The int limits would overflow arithmetic done on
    // an index before it is checked.
    const struct {
        int q1, q2;
    } cases[] = {{3, 0}, {-1, 0}, {0, 5}, {0, -1}, {kMax, 0}, {0, kMax}, {kMin, kMin}, {kMax, kMax}};
    MultiGameScene* layer = startRace();
    ASSERT_NE(layer, nullptr);
    // Raised with every case, so each title differs from the last and a board that was not updated
    // would be noticed.
    int stage = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.q1) + ", " + std::to_string(c.q2));
        deliver("N", won(stage, c.q1, c.q2, "가람"));
        h.advance(1.75f);
        EXPECT_EQ(layer->getAnswer(), "");
        // An empty answer has no slots, but the board keeps its full 16 tile buttons.
        EXPECT_EQ(layer->getAnswerSlots().size(), 0u);
        EXPECT_EQ(layer->getTileButtons().size(), 16u);
        EXPECT_EQ(layer->getExampleLabel()->getString(), "");
        // A record that is there keeps its topic, whichever of its questions is missing.
        const std::string topic = c.q1 >= 0 && c.q1 < 3 ? "주제" + std::to_string(c.q1) : "";
        // For {3, 0} the title is "2스테이지 : " with nothing after the colon; for {0, 5}, the third
        // case, it is "4스테이지 : 주제0".
        EXPECT_EQ(layer->getTopicLabel()->getString(), std::to_string(stage) + "스테이지 : " + topic);
        ++stage;
    }
    // The race goes on with a question that is there.
    deliver("N", won(stage, 1, 0, "가람"));
    // After eight cases stage is 10, still far from the 21 that brings up the podium, so an
    // ordinary question is due.
    h.advance(1.75f);
    EXPECT_EQ(layer->getAnswer(), "대한민국");
}

TEST_F(RaceSceneTest, AFullRowDuringTheRevealIsLateWhenRightAndWrongOtherwise)
{
    struct Case {
        std::vector<std::string> tiles;
        const char* mark;
        const char* word;
    };
    // The same three tiles in two orders: the first spells the answer on the board, the second
    // does not.
    const std::vector<Case> cases{
        {{"호", "랑", "이"}, "images/multi/multi_game_late.png", "호랑이"},
        {{"호", "이", "랑"}, "images/multi/multi_game_fail.png", "호이랑"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // A new race for each case, so the mark, the counts and the closed question of the one
        // before don't carry over.
        enterPlayers({kMe, "가람"});
        MultiGameScene* layer = startRace();
        ASSERT_NE(layer, nullptr);
        // Closes the question without moving the clock, so the tiles below are tapped during the
        // reveal, with "호랑이" still the answer on the board.
        deliver("N", won(2, 0, 1, "가람"));
        // Drops the sounds of the announcement, so the last effect checked below can only come
        // from the taps.
        clearSounds();
        tapTiles(c.tiles);
        EXPECT_EQ(layer->getMarkImage()->getImagePath(), c.mark);
        EXPECT_TRUE(layer->getMarkImage()->isVisible());
        EXPECT_EQ(effects().back(), "sounds/sound_type3_fail.mp3");
        // The word is sent although the question is closed, and "a" is 0 in both cases, even for
        // the right word.
        EXPECT_EQ(sent(), std::vector<std::string>{std::string(R"(gM {"a":0,"m":")") + c.word + R"(","t":1})"});
        // A right word that comes late earns no point.
        EXPECT_EQ(MultiGameInfo::PlayerList.at(kMe)->CorrectCount, 0);
    }
}

TEST_F(RaceSceneTest, TheServersLateNoticeMarksOnlyItsOwnSender)
{
    MultiGameScene* layer = startRace();
    ASSERT_NE(layer, nullptr);
    // The line goes to the chat whoever sent it; the mark depends on "n" being this player's own
    // nickname, as the second notice shows.
    deliver("gML", R"({"n":"가람","m":"가람 : 호랑이"})");
    EXPECT_EQ(lastChatLine(layer), "가람 : 호랑이");
    EXPECT_FALSE(layer->getMarkImage()->isVisible());
    deliver("gML", R"({"n":"나","m":"나 : 호랑이"})");
    EXPECT_EQ(layer->getMarkImage()->getImagePath(), "images/multi/multi_game_late.png");
    EXPECT_TRUE(layer->getMarkImage()->isVisible());
}

TEST_F(RaceSceneTest, TheTwentiethWinOpensThePodiumInsteadOfAQuestion)
{
    // Set before the race starts, so the next win is the twentieth and its announcement carries
    // stage 21.
    MultiGameInfo::Stage = 20;
    MultiGameScene* layer = startRace();
    ASSERT_NE(layer, nullptr);
    const std::vector<std::string> tiles = layer->getTileTexts();
    deliver("N", won(21, 0, 0, "가람"));
    h.advance(1.65f);
    // The podium waits for the same 1.7 s reveal as a question does, so at 1.65 s there is no
    // overlay yet.
    EXPECT_EQ(layer->getResultOverlay(), nullptr);
    h.advance(0.1f);
    ASSERT_NE(layer->getResultOverlay(), nullptr);
    EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 7005);
    // The announcement names question 0, 0, but no question is put up: the tiles under the podium
    // stay the same.
    EXPECT_EQ(layer->getTileTexts(), tiles);
    EXPECT_FALSE(layer->getMenu()->isEnabled());
    EXPECT_FALSE(layer->getTileMenu()->isEnabled());
    EXPECT_FALSE(layer->getChatEditBox()->isEnabled());
    EXPECT_EQ(effects().back(), "sounds/sound_game_result.mp3");

    // The podium is final: a late announcement or "gE" changes nothing.
    deliver("N", won(22, 0, 0, kMe));
    deliver("gE", "{}");
    h.advance(2);
    // This late announcement names the player as winner, yet the count stays at 0.
    EXPECT_EQ(MultiGameInfo::PlayerList.at(kMe)->CorrectCount, 0);
    // Without the podium "gE" would open the popup that ends the game; here it must not cover the
    // result.
    EXPECT_EQ(layer->getPopup(), nullptr);
    EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 7005);
}

TEST_F(RaceSceneTest, APlayerLeavingTakesTheirLabelsOffTheBoard)
{
    MultiGameScene* layer = startRace();
    ASSERT_NE(layer, nullptr);
    // Looked up before the departure, because the entry is gone from PlayerList afterwards.
    engine::Label* name = MultiGameInfo::PlayerList.at("나래")->NameLabel;
    EXPECT_EQ(name->getParent(), layer);
    deliver("gL", R"({"n":"나래"})");
    EXPECT_EQ(lastChatLine(layer), "[퇴장] [나래]님께서 퇴장하였습니다");
    // The departure line has its own green, which sets it apart from the black of relayed chat.
    EXPECT_EQ(layer->getChatLines().at(layer->getChatLines().size() - 1)->getTextColor(),
              engine::Color4B(0, 158, 0, 255));
    EXPECT_FALSE(MultiGameInfo::PlayerList.contains("나래"));
    EXPECT_EQ(MultiGameInfo::PlayerList.size(), 3u);

    // Somebody not on the board, or a payload that is not JSON.
    deliver("gL", R"({"n":"모르는이"})");
    // An unknown name still gets its chat line, but the list has nothing to remove and stays at 3.
    EXPECT_EQ(lastChatLine(layer), "[퇴장] [모르는이]님께서 퇴장하였습니다");
    // The count is taken before three deliveries that must leave no trace: two payloads that don't
    // parse, and "GL", which is not "gL" because event names are case-sensitive.
    const size_t lines = layer->getChatLines().size();
    deliver("gL", "not json");
    deliver("N", "{broken");
    deliver("GL", R"({"n":"가람"})");
    EXPECT_EQ(layer->getChatLines().size(), lines);
    EXPECT_EQ(MultiGameInfo::PlayerList.size(), 3u);
    EXPECT_FALSE(layer->isQuestionClosed());
}

TEST_F(RaceSceneTest, ChatIsSentFromTheBoxAndRelayedLinesLoseTheirQuotes)
{
    MultiGameScene* layer = startRace();
    ASSERT_NE(layer, nullptr);
    engine::EditBox* box = layer->getChatEditBox();

    // The box is still empty, so the button sends nothing.
    h.tap(layer->getSendButton());
    EXPECT_EQ(sent(), std::vector<std::string>{});

    h.tap(box);
    ASSERT_TRUE(engine::EditBox::keyboardReplaceText("안녕하세요"));
    // Ending the input with Return sends the text just as the button does, and the box is emptied
    // for the next line.
    ASSERT_TRUE(engine::EditBox::keyboardEndEditing(engine::EditBoxEndAction::Return));
    EXPECT_EQ(sent(), std::vector<std::string>{R"(gC {"m":"안녕하세요"})"});
    EXPECT_EQ(box->getText(), "");

    box->setText("반가워요");
    h.tap(layer->getSendButton());
    // Holds the second message alone: sent() gives what was sent since it was last asked.
    EXPECT_EQ(sent(), std::vector<std::string>{R"(gC {"m":"반가워요"})"});

    // The payload is a JSON string, but only its outer quotes come off. The inner \" stays as a
    // backslash and a quote, so the line is not unescaped.
    deliver("gC", R"("가람 : 안녕 \"친구\"")");
    EXPECT_EQ(lastChatLine(layer), R"(가람 : 안녕 \"친구\")");
    EXPECT_EQ(layer->getChatLines().at(layer->getChatLines().size() - 1)->getTextColor(),
              engine::Color4B(0, 0, 0, 255));
    deliver("gM", R"("다온 : 호랑가")");
    EXPECT_EQ(lastChatLine(layer), "다온 : 호랑가");
    const size_t lines = layer->getChatLines().size();
    // A lone quote and an empty payload are too short to hold a pair of quotes; neither may add a
    // line.
    deliver("gC", "\"");
    deliver("gM", "");
    EXPECT_EQ(layer->getChatLines().size(), lines);
}

TEST_F(RaceSceneTest, TheChatKeepsItsNewestNinetyNineLines)
{
    MultiGameScene* layer = startRace();
    ASSERT_NE(layer, nullptr);
    for (int i = 1; i <= 100; ++i)
        deliver("gC", "\"가람 : " + std::to_string(i) + "\"");
    const auto& lines = layer->getChatLines();
    ASSERT_EQ(lines.size(), 99u);
    EXPECT_EQ(lines.at(0)->getString(), "가람 : 2");
    EXPECT_EQ(lines.at(98)->getString(), "가람 : 100");
    // The newest line sits at the bottom, at height 10; the one before it is 33 higher, at 43.
    EXPECT_EQ(lines.at(98)->getPosition(), engine::Vec2(10, 10));
    EXPECT_EQ(lines.at(97)->getPositionY(), 43);
    // The dropped line must leave the scroll view as well as the list, or the container would hold
    // 100 children.
    EXPECT_EQ(layer->getChatView()->getInnerContainer()->getChildrenCount(), 99u);
}

TEST_F(RaceSceneTest, TheBackKeyAsksBeforeLeavingAndClosesTheQuestionAsCancelDoes)
{
    MultiGameScene* layer = startRace();
    ASSERT_NE(layer, nullptr);
    // The back key does not leave at once: it opens the popup and locks both menus and the chat
    // box until there is an answer.
    h.back();
    KDPopup* popup = layer->getPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getPopupTag(), MultiGameScene::kLeavePopupTag);
    EXPECT_EQ(popupMessage(popup), "메인으로 이동하시겠습니까?");
    EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 7006);
    EXPECT_FALSE(layer->getMenu()->isEnabled());
    EXPECT_FALSE(layer->getTileMenu()->isEnabled());
    EXPECT_FALSE(layer->getChatEditBox()->isEnabled());

    // The back key again: as "취소".
    h.back();
    EXPECT_EQ(layer->getPopup(), nullptr);
    EXPECT_EQ(popup->getParent(), nullptr);
    // Cancelling restores the screen number from 7006 to 7001, together with the menus and the
    // chat box.
    EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 7001);
    EXPECT_TRUE(layer->getMenu()->isEnabled());
    EXPECT_TRUE(layer->getTileMenu()->isEnabled());
    EXPECT_TRUE(layer->getChatEditBox()->isEnabled());

    // "취소" itself.
    h.back();
    // The button's handler is called directly with no sender; the outcome must match that of the
    // second back key above.
    layer->getPopup()->leftBtnCallBack(nullptr);
    EXPECT_EQ(layer->getPopup(), nullptr);
    EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 7001);
    EXPECT_TRUE(layer->getTileMenu()->isEnabled());
    // Asking and cancelling twice has told the server nothing.
    EXPECT_EQ(sent(), std::vector<std::string>{});

    // "확인" leaves: the server hears it, the main menu and a full-screen ad follow.
    h.back();
    layer->getPopup()->rightBtnCallBack(nullptr);
    // The scene has taken itself off as delegate, so later reports of the connection no longer
    // reach it.
    EXPECT_EQ(KDSocketIO::getInstance()->getDelegate(), nullptr);
    // The name, a space and an empty payload, which is why the expected text ends in a space.
    EXPECT_EQ(sent(), std::vector<std::string>{"eG "});
    // The new scene is looked for only after a frame has run, since the change of scene takes
    // effect then and not in the callback.
    h.frame();
    EXPECT_NE(h.runningScene()->getChildByTag(kMainMenuTag), nullptr);
    EXPECT_EQ(h.activity().count("JniShowFullBanner"), 1);
}

TEST_F(RaceSceneTest, WhenEveryoneElseLeftTheOnlyWayIsBackToTheMainMenu)
{
    MultiGameScene* layer = startRace();
    ASSERT_NE(layer, nullptr);
    // The payload is an empty object: the event alone is enough to end the race.
    deliver("gE", "{}");
    KDPopup* popup = layer->getPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popupMessage(popup), "유저가 모두 나가 게임이 취소되었습니다.\n메인으로 이동합니다.");
    EXPECT_EQ(popup->getLocalZOrder(), MultiGameScene::kPopupZOrder);
    EXPECT_FALSE(layer->getMenu()->isEnabled());
    EXPECT_FALSE(layer->getTileMenu()->isEnabled());
    // This popup has a single button with its own handler, so there is no cancelling; it sends the
    // same "eG" as the confirmed leave.
    popup->doneBtnCallBack(nullptr);
    EXPECT_EQ(sent(), std::vector<std::string>{"eG "});
    h.frame();
    EXPECT_NE(h.runningScene()->getChildByTag(kMainMenuTag), nullptr);
}

TEST_F(RaceSceneTest, AConnectionThatEndsMidRaceLeadsToTheMainMenu)
{
    struct Case {
        const char* what;
        bool wentToBackground;
        bool error;
        const char* message;
        int zOrder;
    };
    // The message depends on wentToBackground, not on whether the connection closed or failed.
    // After the background the popup also takes the largest int as its z order instead of 1000.
    const std::vector<Case> cases{
        {"closed", false, false, "서버와의 연결이 끊어졌습니다.\n메인으로 이동합니다.", 1000},
        {"failed", false, true, "서버와의 연결이 끊어졌습니다.\n메인으로 이동합니다.", 1000},
        {"closed after the background", true, false, "제한시간 초과로 게임연결이 해제되었습니다.\n다시 접속해주세요.",
         2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enterPlayers({kMe, "가람"});
        MultiGameScene* layer = startRace();
        ASSERT_NE(layer, nullptr);
        // Must be set before the report below, because the scene picks its message when the report
        // arrives.
        KDEnvironment::getInstance()->wentToBackground = c.wentToBackground;
        KDSocketIO* io = KDSocketIO::getInstance();
        // What the platform client reports; the connection itself stays for the next case.
        if (c.error)
            io->onError(io->getClient(), "lost");
        else
            io->onClose(io->getClient());
        // Both sides have let go by the time the report returns: the scene holds no connection and
        // the singleton no client.
        EXPECT_EQ(layer->getConnection(), nullptr);
        EXPECT_EQ(io->getClient(), nullptr);
        ASSERT_NE(layer->getPopup(), nullptr);
        EXPECT_EQ(popupMessage(layer->getPopup()), c.message);
        EXPECT_EQ(layer->getPopup()->getLocalZOrder(), c.zOrder);
        // The report uses the flag up, so a later ending would not be blamed on the background
        // again.
        EXPECT_FALSE(KDEnvironment::getInstance()->wentToBackground);
        EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 7004);
        EXPECT_FALSE(layer->getTileMenu()->isEnabled());

        // The back key leaves as the popup's button does; nothing is sent without a connection.
        h.back();
        h.frame();
        ASSERT_NE(h.runningScene()->getChildByTag(kMainMenuTag), nullptr);

        // Connect again for the next case.
        TearDown();
        SetUp();
    }
}

TEST_F(RaceSceneTest, ComingBackFromTheBackgroundClearsTheFlagOneSecondLater)
{
    MultiGameScene* layer = startRace();
    ASSERT_NE(layer, nullptr);
    // The application callbacks are called directly on a local delegate; they act on the
    // KDEnvironment singleton that the race reads.
    AppDelegate app;
    app.applicationDidEnterBackground();
    EXPECT_TRUE(KDEnvironment::getInstance()->wentToBackground);
    app.applicationWillEnterForeground();
    // 0.95 s and then 0.1 s more bracket the one second. Until it is over the flag stays up, so a
    // close reported just after the return still gets the message for the background.
    h.advance(0.95f);
    EXPECT_TRUE(KDEnvironment::getInstance()->wentToBackground);
    h.advance(0.1f);
    EXPECT_FALSE(KDEnvironment::getInstance()->wentToBackground);
}

// The waiting room on the headless engine with the realtime events handed to
// it as the platform client hands them over: entering, the counts and the
// chat, the match board and its countdown, the connection's end and the
// return from the background, the invited player's panel, and the answers
// to this player's invitations. What the room sends is checked against a
// scripted server in MultiWaitingSceneWireTest.cpp.
#include "multi/WaitingRoomFixture.h"

#include "app/AppDelegate.h"
#include "app/SceneTags.h"
#include "coins/InAppLayer.h"
#include "coins/OfferLayer.h"
#include "multi/FriendInviteLayer.h"
#include "multi/MultiGameScene.h"
#include "net/MultiGameInfo.h"
#include "multi/MultiGameScene.h"
#include "start/MainScene.h"
#include "widgets/KDPopup.h"

#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"
#include "engine/scene/ui/ScrollView.h"
#include "engine/services/UserDefault.h"

#include <algorithm>

namespace {

// The room changes a stored 0 to 1 under this key on entry. If the spelling here differed from the
// room's, the case that stores 0 would read back 0 and fail.
constexpr const char* kReviewKey = "UDKey_MainPopup_REVIEW";

// Compares alpha along with the three colour channels, so a line in the right colour but with
// another opacity counts as different.
bool sameColor(engine::Color4B a, engine::Color4B b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Adds just the two quotes that the room strips from a wrM payload. Nothing inside the line is
// escaped, which does no harm because the room shows the inside as it came.
std::string quoted(const std::string& line)
{
    return "\"" + line + "\"";
}

// The popup's message label: the one that is neither the title nor a button's caption.
bool popupShows(const KDPopup* popup, const std::string& message)
{
    // An explicit stack walks the whole tree below the popup, starting with the popup itself, so
    // the depth at which the label sits does not matter. The popup must not be null; the callers
    // assert that first.
    std::vector<const engine::Node*> pending{popup};
    while (!pending.empty()) {
        const engine::Node* node = pending.back();
        pending.pop_back();
        // The cast gives null for nodes that are not labels. The text has to match in full, line
        // breaks included.
        if (auto* label = dynamic_cast<const engine::Label*>(node); label && label->getString() == message)
            return true;
        for (engine::Node* child : node->getChildren())
            pending.push_back(child);
    }
    return false;
}

// The invitation panels on the room, the one sliding away included.
int panelsIn(const MultiWaitingScene* room)
{
    // Looks for the board's tag one level below the room's direct children. A closed panel stays a
    // child until its slide ends, while getInvitePanel() is already null, so counting children is
    // the way to notice a leftover.
    int panels = 0;
    for (engine::Node* child : room->getChildren())
        panels += child->getChildByTag(MultiWaitingScene::kInvitePanelBoardTag) != nullptr;
    return panels;
}

// Adds nothing to the fixture; it gives these tests a suite name of their own, apart from the
// parameterised match suite below, which uses the same fixture.
class MultiWaitingSceneTest : public WaitingRoomFixture {};

// Two stages are compared: the room just built, where the spinner runs and input is off, and the
// same room after the player's own entry has come in. The lobby count of 3 comes with that entry;
// until then the label reads 0.
TEST_F(MultiWaitingSceneTest, EntryConnectsWithEverythingOffUntilThePlayersOwnEntryArrives)
{
    MultiWaitingScene* r = enterRoom();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(screen(), 6001);
    EXPECT_TRUE(r->getConnectingSpinner()->isVisible());
    EXPECT_FALSE(r->getMenu()->isEnabled());
    EXPECT_FALSE(r->getChatEditBox()->isEnabled());
    EXPECT_FALSE(r->getChatView()->isTouchEnabled());
    // The room makes itself the socket's delegate on entry. The tests that call onClose and
    // onError on the socket further down rely on this to reach the room.
    EXPECT_EQ(KDSocketIO::getInstance()->getDelegate(), r);
    EXPECT_EQ(r->getCoinLabel()->getString(), "12,345");
    EXPECT_EQ(r->getWaitingCountLabel()->getString(), "대기인원 : 0");

    joinLobby(3);
    EXPECT_FALSE(r->getConnectingSpinner()->isVisible());
    EXPECT_TRUE(r->getMenu()->isEnabled());
    EXPECT_TRUE(r->getChatEditBox()->isEnabled());
    EXPECT_EQ(r->getWaitingCountLabel()->getString(), "대기인원 : 3");
    // Exactly one line: the connection itself adds nothing to the chat, and the player's own entry
    // adds its own line.
    ASSERT_EQ(r->getChatLines().size(), 1u);
    EXPECT_EQ(r->getChatLines().back()->getString(), "[입장] [나는누구]님께서 입장하였습니다");
    EXPECT_TRUE(sameColor(r->getChatLines().back()->getTextColor(), MultiWaitingScene::kJoinColor));
}

TEST_F(MultiWaitingSceneTest, CountsAndEntryAndExitLinesFollowTheLobbyEvents)
{
    MultiWaitingScene* r = enterRoom();
    joinLobby(1);
    // The rows run in order against one room, so each expectation builds on the rows before it.
    // The wW event with 7 changes the count alone, which is why the newest line there is still the
    // exit from the row above.
    struct Case {
        const char* event;
        const char* data;
        const char* count;
        const char* line; // the newest chat line afterwards
    } cases[] = {
        {"wrJ", R"({"n":"손님","c":2})", "대기인원 : 2", "[입장] [손님]님께서 입장하였습니다"},
        {"wrL", R"({"n":"손님","c":1})", "대기인원 : 1", "[퇴장] [손님]님께서 퇴장하였습니다"},
        {"wW", R"({"c":7})", "대기인원 : 7", "[퇴장] [손님]님께서 퇴장하였습니다"},
        // Missing keys take their defaults; a count that is not an integer counts as missing.
        {"wW", R"({"c":"9"})", "대기인원 : 0", "[퇴장] [손님]님께서 퇴장하였습니다"},
        {"wrJ", R"({})", "대기인원 : 0", "[입장] []님께서 입장하였습니다"},
        // Not JSON, not an object, or a name in the wrong case: ignored.
        {"wW", "{\"c\":", "대기인원 : 0", "[입장] []님께서 입장하였습니다"},
        {"wW", "[5]", "대기인원 : 0", "[입장] []님께서 입장하였습니다"},
        {"WW", R"({"c":5})", "대기인원 : 0", "[입장] []님께서 입장하였습니다"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.event) + " " + c.data);
        deliver(c.event, c.data);
        EXPECT_EQ(r->getWaitingCountLabel()->getString(), c.count);
        EXPECT_EQ(r->getChatLines().back()->getString(), c.line);
    }
    // Index 0 is the player's own entry, 1 the guest's entry and 2 the guest's exit, so this is
    // the first line in the leaving colour.
    EXPECT_TRUE(sameColor(r->getChatLines()[2]->getTextColor(), MultiWaitingScene::kLeaveColor));
}

TEST_F(MultiWaitingSceneTest, RelayedLinesAreColouredByTheirExactSender)
{
    MultiWaitingScene* r = enterRoom();
    joinLobby();
    // The sender is the text before " : " and is compared as a whole. A name that merely begins
    // with the operator's, or the operator's name inside the message, gets the plain chat colour.
    struct Case {
        const char* data;
        const char* shown;
        engine::Color4B color;
    } cases[] = {
        {"\"운영자 : 점검 안내\"", "운영자 : 점검 안내", MultiWaitingScene::kOperatorColor},
        {"\"나는야운영자 : 공지\"", "나는야운영자 : 공지", MultiWaitingScene::kHeadOperatorColor},
        {"\"운영자님 : 가짜 공지\"", "운영자님 : 가짜 공지", MultiWaitingScene::kChatColor},
        {"\"손님 : 운영자\"", "손님 : 운영자", MultiWaitingScene::kChatColor},
        {"\" : \"", " : ", MultiWaitingScene::kChatColor},
        // Escapes inside are shown as they came.
        {R"("손님 : \"안녕\"")", R"(손님 : \"안녕\")", MultiWaitingScene::kChatColor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        deliver("wrM", c.data);
        EXPECT_EQ(r->getChatLines().back()->getString(), c.shown);
        EXPECT_TRUE(sameColor(r->getChatLines().back()->getTextColor(), c.color));
    }
    // Shorter than its two quotes: nothing is shown.
    const size_t before = r->getChatLines().size();
    // A lone quote has no partner to strip and the empty payload has none at all. Cutting two
    // characters from either would run past the text, so the room has to drop them before that.
    deliver("wrM", "\"");
    deliver("wrM", "");
    EXPECT_EQ(r->getChatLines().size(), before);
}

TEST_F(MultiWaitingSceneTest, TheHundredthLineDropsTheOldestAndOnlyOwnLinesScrollToTheBottom)
{
    MultiWaitingScene* r = enterRoom();
    joinLobby(); // line 1
    for (int i = 2; i <= 99; ++i)
        deliver("wrM", quoted("손님 : 줄 " + std::to_string(i)));
    ASSERT_EQ(r->getChatLines().size(), 99u);
    EXPECT_EQ(r->getChatLines().front()->getString(), "[입장] [나는누구]님께서 입장하였습니다");
    // Lines of others leave the view where it was: at the top of the content.
    EXPECT_FLOAT_EQ(r->getChatView()->getScrolledPercentVertical(), 0);

    deliver("wrM", quoted(std::string(kNickName) + " : 백번째"));
    ASSERT_EQ(r->getChatLines().size(), 99u);
    EXPECT_EQ(r->getChatLines().front()->getString(), "손님 : 줄 2");
    EXPECT_EQ(r->getChatLines().back()->getString(), "나는누구 : 백번째");
    // The newest line sits at the bottom at y = 10 and each older one is one line height further
    // up. With 99 lines the oldest is 98 heights above the newest.
    EXPECT_FLOAT_EQ(r->getChatLines().back()->getPositionY(), 10);
    EXPECT_FLOAT_EQ(r->getChatLines().front()->getPositionY(), 10 + 98 * MultiWaitingScene::kChatLineHeight);
    // The content has to reach to the top edge of the oldest line, not just to its position, or
    // that line could not be scrolled fully into view.
    EXPECT_GE(r->getChatView()->getInnerContainerSize().height,
              r->getChatLines().front()->getPositionY() + MultiWaitingScene::kChatLineHeight);
    EXPECT_FLOAT_EQ(r->getChatView()->getScrolledPercentVertical(), 100);
    // The dropped line's label must leave the container as well as the list; otherwise labels
    // would pile up unseen behind a list of the right length.
    EXPECT_EQ(r->getChatView()->getInnerContainer()->getChildrenCount(), 99u);
}

TEST_F(MultiWaitingSceneTest, WithChatSwitchedOffNoLineIsAddedAndTheOverloadNoticeShows)
{
    // Set before the room is entered, because the chat view and its edit box are already hidden
    // when they are checked.
    MemberInfo::IsWaitChattingON = 0;
    MultiWaitingScene* r = enterRoom();
    joinLobby();
    deliver("wrM", "\"손님 : 안녕\"");
    EXPECT_FALSE(r->getChatView()->isVisible());
    EXPECT_FALSE(r->getChatEditBox()->isVisible());
    EXPECT_TRUE(r->getChatLines().empty());
    // The room is usable, but its send button stays off.
    EXPECT_TRUE(r->getMenu()->isEnabled());
    // The own entry switches the menu on as a whole, so the send button needs its own off state to
    // stay dead while the rest of the menu works.
    EXPECT_FALSE(r->getSendButton()->isEnabled());
    const std::vector<std::string> texts = labelTexts(r);
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "현재 서버 과부하로 인하여 대기화면 채팅이\n불가능합니다. 죄송합니다...ㅠㅠ"),
              texts.end());
}

TEST_F(MultiWaitingSceneTest, TheReviewKeyBecomesDueOnEntryOnlyFromZero)
{
    const struct {
        int stored;
        int after;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The value is stored before each entry and read back after it: 0 becomes 1, while 1 and 2
        // stay as they are. The default of -1 in the read tells a missing key from a stored value.
        engine::UserDefault::getInstance().setIntegerForKey(kReviewKey, c.stored);
        enterRoom();
        EXPECT_EQ(engine::UserDefault::getInstance().getIntegerForKey(kReviewKey, -1), c.after);
    }
}

// --- The match board ---

struct MatchCase {
    // Becomes the last part of the generated test's name, so it must be unique and may hold only
    // letters, digits and underscores.
    const char* name;
    // Decides both how many rows are read from the payload and which board image appears: four
    // rows for a random match, two for a friend match.
    bool isPVP;
    const char* payload;
    // The expected name and score of each row, in the order n1 to n4, with an empty name or 0
    // where the payload lacks the key.
    std::vector<std::pair<std::string, int>> rows;
    const char* boardImage;
};

// WaitingRoomFixture takes no parameter, so the parameter interface is mixed in as a second base,
// which is what makes GetParam() available.
class MultiWaitingSceneMatchTest : public WaitingRoomFixture, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(MultiWaitingSceneMatchTest, TheBoardShowsItsRowsAndTheStoreHoldsThePlayers)
{
    const MatchCase& c = GetParam();
    MultiWaitingScene* r = enterRoom();
    joinLobby();
    // The flag has to be in place before the md event, since the board is built from it when the
    // event arrives.
    MultiGameInfo::IsPVP = c.isPVP;
    deliver("md", c.payload);

    EXPECT_EQ(screen(), 6006);
    EXPECT_TRUE(r->getMatchingOverlay()->isVisible());
    EXPECT_FALSE(r->getStartButton()->isVisible());
    EXPECT_FALSE(r->getMenu()->isEnabled());
    EXPECT_EQ(r->getMatchBoard()->getImagePath(), c.boardImage);
    // The random match's payload has neither "s" nor "q2", so there the 1 and the 0 are defaults;
    // the friend match sends the same values explicitly.
    EXPECT_EQ(MultiGameInfo::Stage, 1);
    EXPECT_EQ(MultiGameInfo::QuizNum, 4);
    EXPECT_EQ(MultiGameInfo::QuizNumSub, 0);

    // The board's labels begin with the countdown's "3", followed by name and score for each row.
    // The random match therefore yields 3, own name, 42, first bot, 7, an empty name, 0, last bot,
    // 0.
    std::vector<std::string> expectedTexts{"3"};
    // An assertion rather than an expectation, because the loop below indexes the store by the
    // expected rows and would run past a shorter one.
    ASSERT_EQ(MultiGameInfo::PlayerListVector.size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) {
        EXPECT_EQ(MultiGameInfo::PlayerListVector.at(i)->Name, c.rows[i].first);
        EXPECT_EQ(MultiGameInfo::PlayerListVector.at(i)->Score, c.rows[i].second);
        expectedTexts.push_back(c.rows[i].first);
        expectedTexts.push_back(std::to_string(c.rows[i].second));
    }
    EXPECT_EQ(labelTexts(r->getMatchBoard()), expectedTexts);

    // The marker sits by this player's own name.
    int markers = 0;
    // The player's own name is in the first row of the random match and in the second row of the
    // friend match; either way exactly one marker may appear among the board's children.
    for (engine::Node* child : r->getMatchBoard()->getChildren())
        markers += child->getImagePath() == "images/multi/multi_wait_matching_me.png";
    EXPECT_EQ(markers, 1);
}

// The lambda turns each case's name into the test's suffix, so a failure reads
// FriendMatchReadsTwoRows instead of an index. That case also carries an n3 and s3, which a friend
// match must ignore.
INSTANTIATE_TEST_SUITE_P(
    Matches, MultiWaitingSceneMatchTest,
    ::testing::Values(MatchCase{"RandomMatchWithMissingKeys",
                                false,
                                R"({"q1":4,"n1":"나는누구","s1":42,"n2":"봇하나","s2":7,"n4":"봇셋"})",
                                {{"나는누구", 42}, {"봇하나", 7}, {"", 0}, {"봇셋", 0}},
                                "images/multi/multi_wait_matching_bg1.png"},
                      MatchCase{
                          "FriendMatchReadsTwoRows",
                          true,
                          R"({"s":1,"q1":4,"q2":0,"n1":"친구","s1":3,"n2":"나는누구","s2":42,"n3":"끼어든","s3":9})",
                          {{"친구", 3}, {"나는누구", 42}},
                          "images/multi/multi_wait_matching_bg2.png"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MultiWaitingSceneTest, TheCountdownIgnoresTheBackKeyAndTheGameFollowsThreeSecondsAfterTheMatch)
{
    MultiWaitingScene* r = enterRoom();
    joinLobby();
    deliver("md", R"({"n1":"나는누구","n2":"봇하나"})");
    // The advances add up to 0.98, 1.02, 1.98, 2.02 and 2.92 seconds, so the label is read just
    // before and just after each whole second. The back key is pressed at each stop and must leave
    // the room in place.
    const struct {
        float advance;
        const char* shown;
    } steps[] = {{0.98f, "3"}, {0.04f, "2"}, {0.96f, "2"}, {0.04f, "1"}, {0.9f, "1"}};
    for (const auto& step : steps) {
        h.advance(step.advance);
        h.back();
        ASSERT_EQ(room(), r);
        EXPECT_EQ(r->getCountdownLabel()->getString(), step.shown);
    }
    // A repeated announcement does not start a second countdown.
    deliver("md", R"({"n1":"다른"})");
    // The repeated announcement must not touch the stored players either, or the game would start
    // with other names than the board shows.
    EXPECT_EQ(MultiGameInfo::PlayerListVector.at(0)->Name, "나는누구");

    // Brings the total to 3.02 seconds after the first announcement, just past the end of the
    // countdown.
    h.advance(0.1f);
    EXPECT_EQ(room(), nullptr);
    // The race follows and takes the connection over.
    auto* race = h.layer<MultiGameScene>(kTagMultiGameScene);
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(KDSocketIO::getInstance()->getDelegate(), race);
}

// --- Leaving and the connection's end ---

TEST_F(MultiWaitingSceneTest, TheBackKeyLeavesForTheMainMenuAndDetachesTheRoom)
{
    enterRoom();
    joinLobby();
    h.back();
    // The change of scene takes effect with the next frame, so the room can be looked for only
    // after it.
    h.frame();
    EXPECT_EQ(room(), nullptr);
    EXPECT_NE(h.layer<MainScene>(kTagMainScene), nullptr);
    // The socket outlives the room. Left as delegate, the room would be called by later events
    // after it is gone.
    EXPECT_EQ(KDSocketIO::getInstance()->getDelegate(), nullptr);
}

TEST_F(MultiWaitingSceneTest, AClosedConnectionShowsTheTimeOutTextOnlyRightAfterTheBackground)
{
    AppDelegate app;
    const struct {
        const char* name;
        // Zero closes the connection while the app is still in the background. A positive value is
        // the time between the return to the foreground and the close, so 0.95 and 1.05 lie on
        // either side of the one second for which the time-out text still applies.
        float awaySeconds; // < 0: never in the background
        const char* message;
        bool flagAfter;
    } cases[] = {
        {"neverAway", -1, "서버와의 연결이 끊어졌습니다.\n메인으로 이동합니다.", false},
        {"closedWhileAway", 0, "제한시간 초과로 게임연결이 해제되었습니다.\n다시 접속해주세요.", false},
        {"closedJustAfterReturn", 0.95f, "제한시간 초과로 게임연결이 해제되었습니다.\n다시 접속해주세요.", false},
        {"closedLaterAfterReturn", 1.05f, "서버와의 연결이 끊어졌습니다.\n메인으로 이동합니다.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The environment is a singleton that outlives each room, so the flag is cleared here to
        // keep one case from colouring the next.
        KDEnvironment::getInstance()->wentToBackground = false;
        MultiWaitingScene* r = enterRoom();
        joinLobby();
        if (c.awaySeconds >= 0) {
            app.applicationDidEnterBackground();
            EXPECT_TRUE(KDEnvironment::getInstance()->wentToBackground);
            if (c.awaySeconds > 0) {
                app.applicationWillEnterForeground();
                h.advance(c.awaySeconds);
            }
        }
        KDSocketIO::getInstance()->onClose(nullptr);
        ASSERT_NE(r->getPopup(), nullptr);
        EXPECT_TRUE(popupShows(r->getPopup(), c.message));
        // In the case that closes while away, the flag was still true just before onClose, so the
        // room itself must clear it once the text is chosen.
        EXPECT_EQ(KDEnvironment::getInstance()->wentToBackground, c.flagAfter);
        EXPECT_EQ(r->getChatLines().back()->getString(), "[알림] 서버와 접속이 끊어졌습니다");
        EXPECT_FALSE(r->getMenu()->isEnabled());
        EXPECT_EQ(r->getConnection(), nullptr);
        // Brings the app back from the background this case left it in, so the next case starts in
        // the foreground.
        if (c.awaySeconds == 0)
            app.applicationWillEnterForeground();
    }
}

TEST_F(MultiWaitingSceneTest, AFailedConnectionResetsMatchingAndThePopupLeadsToTheMainMenu)
{
    MultiWaitingScene* r = enterRoom();
    joinLobby();
    // Puts the room by hand into the look of a running search, without sending anything, so that
    // the error has something to reset.
    r->getStartButton()->setVisible(false);
    r->getCancelButton()->setVisible(true);
    r->getMatchingPanel()->setVisible(true);
    KDSocketIO::getInstance()->onError(nullptr, "refused");
    EXPECT_TRUE(r->getStartButton()->isVisible());
    EXPECT_FALSE(r->getCancelButton()->isVisible());
    EXPECT_FALSE(r->getMatchingPanel()->isVisible());
    EXPECT_FALSE(r->getConnectingSpinner()->isVisible());
    ASSERT_NE(r->getPopup(), nullptr);
    EXPECT_TRUE(popupShows(r->getPopup(), "서버와의 연결이 끊어졌습니다.\n메인으로 이동합니다."));

    r->getPopup()->doneBtnCallBack(nullptr);
    h.frame();
    EXPECT_NE(h.layer<MainScene>(kTagMainScene), nullptr);
}

TEST_F(MultiWaitingSceneTest, AConnectionThatEndsDuringTheCountdownNeverStartsTheGame)
{
    MultiWaitingScene* r = enterRoom();
    joinLobby();
    deliver("md", R"({"n1":"나는누구"})");
    // Stops halfway through the three seconds. The 2.0 seconds after the close bring the total to
    // 3.5, by which time a countdown still running would have replaced the room.
    h.advance(1.5f);
    KDSocketIO::getInstance()->onClose(nullptr);
    h.advance(2.0f);
    ASSERT_EQ(room(), r);
    EXPECT_NE(r->getPopup(), nullptr);
}

TEST_F(MultiWaitingSceneTest, AnotherPlayersEntryDoesNotSwitchOnTheRoomUnderAnOpenLayer)
{
    MultiWaitingScene* r = enterRoom();
    joinLobby();
    r->friendInviBtnCallBack(nullptr);
    ASSERT_NE(r->getFriendInviteLayer(), nullptr);
    // The same wrJ event switches the room on at the player's own entry. Coming from somebody
    // else, it must not enable the menu beneath the open layer.
    deliver("wrJ", R"({"n":"손님","c":4})");
    EXPECT_FALSE(r->getMenu()->isEnabled());
    EXPECT_EQ(screen(), 6005);
    h.back();
    EXPECT_EQ(r->getFriendInviteLayer(), nullptr);
    EXPECT_TRUE(r->getMenu()->isEnabled());
    EXPECT_EQ(screen(), 6001);
}

// --- Answers to this player's invitation ---

TEST_F(MultiWaitingSceneTest, EachAnswerToAnInvitationEndsTheAttemptAsItSays)
{
    // Only fI keeps the attempt alive, with the cancel button and the waiting panel shown. The
    // other three close the layer, clear the friend match flag and tell the player why.
    const struct {
        const char* event;
        const char* toast; // empty: none
        bool waitingForFriend;
    } cases[] = {
        {"fI", "", true},
        {"fIN", "친구가 대기화면에 없습니다.", false},
        {"fIM", "친구가 매칭중 입니다.", false},
        {"fII", "친구가 다른 사람에게 초대를 받았습니다.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        MultiWaitingScene* r = enterRoom();
        joinLobby();
        r->friendInviBtnCallBack(nullptr);
        ASSERT_NE(r->getFriendInviteLayer(), nullptr);
        deliver(c.event, "{}");
        EXPECT_EQ(r->getFriendInviteLayer(), nullptr);
        EXPECT_EQ(screen(), 6001);
        EXPECT_TRUE(r->getMenu()->isEnabled());
        EXPECT_EQ(r->getCancelButton()->isVisible(), c.waitingForFriend);
        EXPECT_EQ(r->getMatchingPanel()->isVisible(), c.waitingForFriend);
        EXPECT_EQ(MultiGameInfo::IsPVP, c.waitingForFriend);
        // A row without a toast expects an empty list, not a list with one empty text.
        EXPECT_EQ(toasts(), c.toast[0] ? std::vector<std::string>{c.toast} : std::vector<std::string>{});
        if (c.waitingForFriend) {
            EXPECT_EQ(labelTexts(r->getMatchingPanel()), std::vector<std::string>{"친구 기다리는중"});
            // The friend declines: back to the start button.
            deliver("fIC", "{}");
            EXPECT_TRUE(r->getStartButton()->isVisible());
            EXPECT_FALSE(r->getMatchingPanel()->isVisible());
            EXPECT_EQ(toasts(), std::vector<std::string>{"친구가 초대를 거절하였습니다."});
        }
        h.advance(3); // the toast goes
    }
}

// --- The invited player's panel ---

TEST_F(MultiWaitingSceneTest, TheInvitationPanelSlidesInThenItsBarRunsOutInAboutTenSeconds)
{
    MultiWaitingScene* r = enterRoom();
    joinLobby();
    deliver("fIR", R"({"n":"친구"})");
    engine::Layer* panel = r->getInvitePanel();
    ASSERT_NE(panel, nullptr);
    // The panel's node name holds the inviter's nickname; it is also how a later test tells two
    // panels apart.
    EXPECT_EQ(panel->getName(), "친구");
    engine::Node* board = panel->getChildByTag(MultiWaitingScene::kInvitePanelBoardTag);
    ASSERT_NE(board, nullptr);
    // The board starts at the screen's top edge and moves down by its own height, which the check
    // after the slide confirms.
    EXPECT_FLOAT_EQ(board->getPositionY(), 1280);
    // The answer buttons stay off until the panel has arrived, so a tap during the slide answers
    // nothing.
    EXPECT_FALSE(r->getInvitePanelMenu()->isEnabled());
    EXPECT_FALSE(r->getShopButton()->isEnabled());
    EXPECT_FALSE(r->getFreeButton()->isEnabled());
    EXPECT_EQ(labelTexts(board), std::vector<std::string>{"친구님께서 게임에 초대하였습니다.\n참가하겠습니까?"});

    // The slide takes half a second: at 0.48 the buttons are still off, at 0.52 they are on.
    h.advance(0.48f);
    EXPECT_FALSE(r->getInvitePanelMenu()->isEnabled());
    h.advance(0.04f);
    EXPECT_TRUE(r->getInvitePanelMenu()->isEnabled());
    EXPECT_NEAR(board->getPositionY(), 1280 - board->getContentSize().height, 0.01);

    // 678 units at 0.69 per timer call, 100 calls a second.
    const float barWidth = r->getTimeBar()->getContentSize().width;
    h.advance(1.0f);
    // 100 calls take 0.69 each, so 69 in one second; the tolerance of 2 allows for not quite three
    // calls more or fewer.
    EXPECT_NEAR(r->getTimeBar()->getContentSize().width, barWidth - 69, 2);
    // The bar needs 678 / 0.69, about 983 calls or 9.83 seconds, after the slide. This stop is at
    // about 9.62 seconds, the next at 9.92, so the panel must close between them.
    h.advance(8.6f);
    EXPECT_NE(r->getInvitePanel(), nullptr);
    h.advance(0.3f);
    EXPECT_EQ(r->getInvitePanel(), nullptr);
    EXPECT_TRUE(r->getShopButton()->isEnabled());
    // It slides away and is gone from the room.
    h.advance(0.4f);
    EXPECT_EQ(panelsIn(r), 0);
}

TEST_F(MultiWaitingSceneTest, ASecondInvitationReplacesTheFirstPanelAtOnce)
{
    MultiWaitingScene* r = enterRoom();
    joinLobby();
    deliver("fIR", R"({"n":"첫째"})");
    // Lets the first panel finish its slide, so the second invitation meets one that is fully
    // open.
    h.advance(1);
    deliver("fIR", R"({"n":"둘째"})");
    ASSERT_NE(r->getInvitePanel(), nullptr);
    EXPECT_EQ(r->getInvitePanel()->getName(), "둘째");
    // The count would be 2 if the first panel were sliding away instead of being removed at once.
    EXPECT_EQ(panelsIn(r), 1);
}

TEST_F(MultiWaitingSceneTest, AnAcceptedInvitationThatIsNoLongerOpenReturnsTheRoom)
{
    const struct {
        const char* event;
        const char* toast;
    } cases[] = {
        {"fIWN", "초대한 사람이 대기실에 없습니다."},
        {"fIMC", "초대한 사람이 매칭을 취소하였습니다."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        MultiWaitingScene* r = enterRoom();
        joinLobby();
        deliver("fIR", R"({"n":"친구"})");
        // Past the half second of the slide, so the invitation is answered with its buttons
        // switched on.
        h.advance(0.6f);
        r->friendInviteReceiveYES(nullptr);
        EXPECT_EQ(r->getInvitePanel(), nullptr);
        // After accepting, the room stays locked while it waits for the match. The event below has
        // to unlock it, or the player would be stuck.
        EXPECT_FALSE(r->getMenu()->isEnabled());
        deliver(c.event, "{}");
        EXPECT_TRUE(r->getMenu()->isEnabled());
        EXPECT_EQ(screen(), 6001);
        EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
        h.advance(3);
    }
}

TEST_F(MultiWaitingSceneTest, AcceptingClosesWhateverIsOpenOverTheRoom)
{
    const struct {
        const char* name;
        // A member function pointer lets one table press three different buttons; the call needs
        // the room on its left side.
        void (MultiWaitingScene::*open)(engine::Ref*);
        int screen;
    } cases[] = {
        {"coinShop", &MultiWaitingScene::inAppBtnCallBack, 6003},
        {"freeCoins", &MultiWaitingScene::freeBtnCallBack, 6002},
        {"invitationLayer", &MultiWaitingScene::friendInviBtnCallBack, 6005},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MultiWaitingScene* r = enterRoom();
        joinLobby();
        (r->*c.open)(nullptr);
        EXPECT_EQ(screen(), c.screen);
        EXPECT_FALSE(r->getMenu()->isEnabled());
        deliver("fIR", R"({"n":"친구"})");
        h.advance(0.6f);
        r->friendInviteReceiveYES(nullptr);
        EXPECT_EQ(r->getOfferLayer(), nullptr);
        EXPECT_EQ(r->getInAppLayer(), nullptr);
        EXPECT_EQ(r->getFriendInviteLayer(), nullptr);
        // A getter can be null while the layer is still in the scene, so the children are checked
        // by class name too.
        for (engine::Node* child : r->getChildren()) {
            EXPECT_NE(child->getClassName(), "OfferLayer");
            EXPECT_NE(child->getClassName(), "InAppLayer");
            EXPECT_NE(child->getClassName(), "FriendInviteLayer");
        }
        EXPECT_EQ(screen(), 6001);
        EXPECT_FALSE(r->getMenu()->isEnabled()) << "the room waits for the match";
        EXPECT_TRUE(MultiGameInfo::IsPVP);
    }
}

TEST_F(MultiWaitingSceneTest, TheCoinLayersOpenOverTheRoomAndGiveItBackWhenClosed)
{
    MultiWaitingScene* r = enterRoom();
    joinLobby();
    r->freeBtnCallBack(nullptr);
    ASSERT_NE(r->getOfferLayer(), nullptr);
    EXPECT_EQ(r->getOfferLayer()->getLocalZOrder(), MultiWaitingScene::kOverlayZOrder);
    // With a layer open the back key closes that layer and not the room; the checks after it still
    // find the room on screen 6001.
    h.back();
    EXPECT_EQ(r->getOfferLayer(), nullptr);
    EXPECT_EQ(screen(), 6001);
    EXPECT_TRUE(r->getMenu()->isEnabled());

    r->inAppBtnCallBack(nullptr);
    ASSERT_NE(r->getInAppLayer(), nullptr);
    EXPECT_EQ(screen(), 6003);
    h.back();
    EXPECT_EQ(r->getInAppLayer(), nullptr);
    EXPECT_EQ(screen(), 6001);
    EXPECT_TRUE(r->getMenu()->isEnabled());

    // A credit refreshes the room's coin label.
    MemberInfo::Coin = 777;
    r->updateCoin();
    EXPECT_EQ(r->getCoinLabel()->getString(), "777");
}

TEST_F(MultiWaitingSceneTest, OnlyTheAdministratorsSeeTheTotalOfConnections)
{
    for (const char* nickname : {"하늘고래", "달빛곰", "나는누구"}) {
        SCOPED_TRACE(nickname);
        // The nickname decides whether the total is shown, so it is set before the room is
        // entered.
        MemberInfo::NickName = nickname;
        enterRoom();
        deliver("tP", R"({"c":17})");
        const bool administrator = std::string(nickname) != "나는누구";
        EXPECT_EQ(toasts(), administrator ? std::vector<std::string>{"총 접속인원 : 17"} : std::vector<std::string>{});
        h.advance(3);
    }
}

TEST_F(MultiWaitingSceneTest, ALongNameFromTheServerStaysOnItsBoard)
{
    MultiWaitingScene* r = enterRoom();
    joinLobby();
    // 300 wide letters cannot fit on one line of the board at full size, so the room has to
    // shrink, cut or wrap them.
    const std::string longName(300, 'W');
    deliver("fIR", "{\"n\":\"" + longName + "\"}");
    engine::Node* board = r->getInvitePanel()->getChildByTag(MultiWaitingScene::kInvitePanelBoardTag);
    h.advance(0.6f);
    for (engine::Node* child : board->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child)) {
            const engine::Rect box = label->getWorldBoundingBox();
            EXPECT_GE(box.minX(), 0);
            EXPECT_LE(box.maxX(), 720);
        }

    // Declining takes the panel away before the match is announced, so the match board is checked
    // on its own.
    r->friendInviteReceiveNO(nullptr);
    // 2147483647 is the largest 32-bit signed integer; with its ten digits it is the widest score
    // that type can hold without a sign.
    deliver("md", "{\"n1\":\"" + longName + "\",\"s1\":2147483647}");
    // The match board is narrower ground than the screen, so its labels are held to the board's
    // own edges and not to 0 and 720.
    const engine::Rect boardBox = r->getMatchBoard()->getWorldBoundingBox();
    for (engine::Node* child : r->getMatchBoard()->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child)) {
            const engine::Rect box = label->getWorldBoundingBox();
            EXPECT_GE(box.minX(), boardBox.minX());
            EXPECT_LE(box.maxX(), boardBox.maxX());
        }
}

} // namespace

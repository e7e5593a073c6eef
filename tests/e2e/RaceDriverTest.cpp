// The multiplayer race through the real program under the driver, against
// the real dev stack: two headless clients enter random matching from the
// waiting room and race two bots through twenty questions; a second run
// loses one client mid-race; a friend match between the two ends with a
// two-group podium. The server is the reference: its catalogue gives the
// answers, its announcements the winners, its database the coins and scores.
#include "app/KDBase64.h"
#include "platform/DriverClient.h"
#include "support/DevStack.h"
#include "support/RawFormPoster.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <unistd.h>

namespace {

constexpr double kStartUpTimeout = 60;
constexpr double kScreenTimeout = 30;
// Coins that opening the answer view costs a player. The first test expects both the server's and
// the client's balance to fall by this much.
constexpr int kAnswerViewPrice = 10;

// No start popups, so that the menu is ready at once. Bots always right, two
// seconds after a question goes up: slower than a driven tap, so the client
// that answers wins and the bots win the rest.
const char* const kSettings = R"({"start": {"IsShow": 0, "IsMTShow": 0, "NoticeText": ""}, "realtime": {
    "matchWaitSeconds": 1, "clientRevealSeconds": 0,
    "bots": {"enabled": true, "fillAfterSeconds": 30, "accuracy": 1,
             "answerDelayMinSeconds": 2, "answerDelayMaxSeconds": 2.2, "chatChance": 0.5}}})";

// Member ids travel Base64-encoded in the form bodies, while nicknames are sent as they are.
std::string encoded(const std::string& value)
{
    return KDBase64::getInstance()->Base64Encode(value);
}

// One player: a member of the game server with a nickname, and its program.
struct Racer {
    std::string memberId;
    std::string nickname;
    std::unique_ptr<DriverClient> game;
};

// Gives each test its own dev stack and question catalogue. The helpers read and press a client
// through driver commands. Those that use ASSERT_ return void, and a failure there leaves just the
// helper, so a test that must stop wraps the call in ASSERT_NO_FATAL_FAILURE.
class RaceDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so the bodies can rely on a
        // started stack and a filled catalogue.
        if (std::system("command -v node >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "node is not installed: no dev stack to race against";
        stack = std::make_unique<DevStack>(kSettings);
        ASSERT_TRUE(stack->started()) << stack->log();
        // The order of this list matters: a client reports a question as an index into it, and
        // `answerOf` and `subjectOf` look it up by that index.
        const Json::Value list = post("Multi/Bright/Leaf/QList.jsp", "")["ListArray"];
        for (const Json::Value& record : list)
            catalogue.push_back(record);
        ASSERT_FALSE(catalogue.empty());
    }

    // Posts a form and parses the JSON reply. It returns a value, so it can't use ASSERT_: a
    // failed post or parse is recorded and the caller goes on with what was parsed.
    Json::Value post(const std::string& path, const std::string& body)
    {
        RawFormPoster poster;
        const auto reply = poster.post(stack->baseUrl() + path, body);
        Json::Value parsed;
        EXPECT_TRUE(reply.transportSucceeded && Json::Reader().parse(reply.body, parsed)) << path << ": " << reply.body;
        return parsed;
    }

    // Asks the server anew on each call, so coins and scores read before and after a race can be
    // compared.
    Json::Value serverMember(const Racer& racer)
    {
        return post("Bright/Leaf/MemberInfo.jsp", "MemberID=" + encoded(racer.memberId));
    }

    // A registered member with its program on the main menu.
    Racer startRacer(const std::string& nickname)
    {
        static std::atomic<int> counter{0};
        Racer racer;
        // The process id separates test processes running side by side, the counter the racers
        // within one: process 4711 gets "e2e-race-4711-0", then "e2e-race-4711-1".
        racer.memberId = "e2e-race-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        racer.nickname = nickname;
        // The reply is dropped: the call is made so that the server knows the member before the
        // nickname is set and the program starts with this id.
        serverMember(racer);
        EXPECT_EQ(post("Bright/Leaf/UpdateNickName.jsp",
                       "MemberID=" + encoded(racer.memberId) + "&NickName=" + nickname)["result"]
                      .asInt(),
                  1);
        racer.game = std::make_unique<DriverClient>(
            std::vector<std::string>{"--server", stack->baseUrl(), "--realtime-a", stack->realtimeA(), "--realtime-b",
                                     stack->realtimeB(), "--member-id", racer.memberId});
        EXPECT_TRUE(racer.game->waitFor(object({{"scene", 1001}, {"screen", 1001}}), kStartUpTimeout))
            << "no main menu";
        return racer;
    }

    // Returns the matching nodes as an array. No match gives size 0, which callers test for
    // instead of an error.
    static Json::Value find(DriverClient& game, const Json::Value& selector)
    {
        return game.send("find", object({{"selector", selector}}))["nodes"];
    }

    static void tap(DriverClient& game, const Json::Value& selector)
    {
        const Json::Value answer = game.send("tap", object({{"selector", selector}}));
        ASSERT_TRUE(answer["ok"].asBool()) << selector.toStyledString() << answer.toStyledString();
    }

    // Waits, frame by frame, until a shown menu item with that picture can be pressed.
    static bool waitEnabled(DriverClient& game, const char* image, double timeoutSeconds = kScreenTimeout)
    {
        // Two phases: first the item has to appear, then it has to become enabled. Tapping as soon
        // as it appears could hit a button that does not take presses yet.
        const Json::Value item = object({{"type", "MenuItem"}, {"image", image}});
        if (!game.waitFor(object({{"node", item}}), timeoutSeconds))
            return false;
        // Counts game frames at 60 a second: a step of 0.1 s is 6 frames, so 1800 frames make 300
        // tries, or 30 s of game time. `timeoutSeconds` limits just the first phase.
        for (int frames = 0; frames < 60 * 30; frames += 6) {
            const Json::Value nodes = find(game, item);
            if (nodes.size() == 1 && nodes[0]["enabled"].asBool())
                return true;
            game.send("step", object({{"seconds", 0.1}}));
        }
        return false;
    }

    // From the main menu into the waiting room and into random matching.
    static void enterMatching(Racer& racer)
    {
        DriverClient& game = *racer.game;
        tap(game, object({{"image", "images/main/main_start_btn2_n.png"}}));
        // The nickname box, with the registered nickname: its enter button.
        ASSERT_TRUE(waitEnabled(game, "images/main/main_login_endter_btn_n.png")) << racer.nickname;
        tap(game, object({{"image", "images/main/main_login_endter_btn_n.png"}}));
        ASSERT_TRUE(game.waitFor(object({{"scene", 6001}}), kScreenTimeout)) << racer.nickname << ": no waiting room";
        // The room is usable once it has announced this player.
        const std::string entered = "[입장] [" + racer.nickname + "]님께서 입장하였습니다";
        ASSERT_TRUE(game.waitFor(object({{"node", object({{"text", entered}})}}), kScreenTimeout))
            << racer.nickname << ": never connected";
        tap(game, object({{"image", "images/multi/multi_wait_start_n.png"}}));
        // This label shows that the client is now being matched. The race scene is left to the
        // caller, who may first have to bring in a second player.
        ASSERT_TRUE(game.waitFor(object({{"node", object({{"text", "매칭중"}})}}), kScreenTimeout)) << racer.nickname;
    }

    // `record` and `index` are the QuizNum and QuizNumSub a client reports. A record out of range
    // throws, while an index past the answer list gives an empty string.
    std::string answerOf(int record, int index) const
    {
        return catalogue.at(static_cast<size_t>(record))["AnswerList"][index].asString();
    }
    std::string subjectOf(int record) const { return catalogue.at(static_cast<size_t>(record))["Subject"].asString(); }

    // The question a client shows: its number and catalogue indices, once its topic line is up.
    struct Shown {
        // Stage 0 stands for "never came up": questions count from 1, so a caller comparing the
        // stage with the one it wants notices the failure.
        int stage = 0, q1 = 0, q2 = 0;
    };
    // Polls the client's state until it reports the wanted stage, then waits for the topic line as
    // well, because the state can change before the question is on screen. If the line does not
    // come within 5 s, the state is read afresh, since the indices may have been caught half-way.
    Shown waitQuestion(DriverClient& game, int stage)
    {
        for (int tries = 0; tries < 600; ++tries) {
            const Json::Value multi = game.send("state")["multi"];
            Shown shown{multi["Stage"].asInt(), multi["QuizNum"].asInt(), multi["QuizNumSub"].asInt()};
            if (shown.stage == stage) {
                // For stage 3 and the subject "동물" this is "3스테이지 : 동물". The subject comes from
                // the server's catalogue, so a match also shows that the client displays the right
                // record.
                const std::string topic = std::to_string(stage) + "스테이지 : " + subjectOf(shown.q1);
                if (game.waitFor(object({{"node", object({{"text", topic}})}}), 5))
                    return shown;
            }
            game.send("step", object({{"seconds", 0.1}}));
        }
        ADD_FAILURE() << "question " << stage << " never came up";
        return {};
    }

    // Taps the grid tiles (below the answer slots) that spell `word`.
    static void spell(DriverClient& game, const std::string& word)
    {
        // A Hangul syllable takes three bytes in UTF-8, so "가온" is six bytes and gives the letters
        // at 0 and 3. Words with other characters, such as Latin letters or spaces, would be cut
        // in the wrong places.
        for (size_t i = 0; i < word.size(); i += 3) {
            const std::string letter = word.substr(i, 3);
            bool tapped = false;
            // Searched again for each letter, because a tap changes what the labels show.
            for (const Json::Value& label : find(game, object({{"type", "Label"}, {"text", letter}}))) {
                // The same letter may also stand in an answer slot higher up. Labels below y = 350
                // belong to the grid.
                if (label["y"].asDouble() < 350) {
                    // Tapped by position, not by text, since several labels can carry the same
                    // letter and this exact tile is meant.
                    game.send("tap", object({{"x", label["x"]}, {"y", label["y"]}}));
                    tapped = true;
                    break;
                }
            }
            ASSERT_TRUE(tapped) << "no grid tile shows " << letter;
        }
    }

    // The winner the client announced for the question whose answer this is.
    static std::string waitWinner(DriverClient& game, const std::string& answer)
    {
        // The answer is part of the prefix, so an announcement left over from a question with
        // another answer is not taken for this one.
        const std::string prefix = "[정답] [" + answer + "]을(를) [";
        const Json::Value selector = object({{"type", "Label"}, {"textContains", prefix}, {"shown", false}});
        // Returned instead of a failure, so that the caller's comparison with a nickname reports
        // it.
        if (!game.waitFor(object({{"node", selector}}), kScreenTimeout))
            return "(none)";
        const std::string text = find(game, selector)[0]["text"].asString();
        // The name lies between the prefix and the last "]님께서": "[정답] [사과]을(를) [가온]님께서" followed
        // by more text gives "가온".
        const size_t end = text.rfind("]님께서");
        return text.substr(prefix.size(), end - prefix.size());
    }

    // The podium's lines, "name : count", by name.
    static std::map<std::string, int> podium(DriverClient& game)
    {
        std::map<std::string, int> out;
        // Walks the node tree with an explicit stack until it meets the result board's picture,
        // then reads the labels directly below that node. Without a board the map comes back
        // empty, which fails the callers' size or content checks.
        std::vector<Json::Value> pending{game.send("tree")["root"]};
        while (!pending.empty()) {
            const Json::Value node = pending.back();
            pending.pop_back();
            if (node["image"].asString() == "images/multi/multi_result_bg.png") {
                for (const Json::Value& child : node["children"]) {
                    if (child["type"].asString() != "Label")
                        continue;
                    const std::string text = child["text"].asString();
                    // Searching from the end keeps a name that itself contains " : " whole. "가온 :
                    // 10" splits into "가온" and 10, the 3 being the separator's length.
                    const size_t colon = text.rfind(" : ");
                    out[text.substr(0, colon)] = std::atoi(text.substr(colon + 3).c_str());
                }
                return out;
            }
            for (const Json::Value& child : node["children"])
                pending.push_back(child);
        }
        return out;
    }

    // The dev stack logs "match N ended" once nobody is left in a match.
    bool serverEndedAMatch()
    {
        // 100 tries with 50 ms between them give the server about 5 s to notice that the last
        // player has gone. The whole log is searched, which works because the stack, and so its
        // log, belongs to this one test.
        for (int tries = 0; tries < 100; ++tries) {
            if (stack->log().find(" ended") != std::string::npos)
                return true;
            ::usleep(50000);
        }
        return false;
    }

    // Racers are locals of the test bodies, so their programs are destroyed before this member
    // takes the servers away.
    std::unique_ptr<DevStack> stack;
    std::vector<Json::Value> catalogue;
};

} // namespace

// The course of the race is fixed in advance: A spells the even questions, the bots win the odd
// ones and B never answers rightly. A therefore ends with 10 wins and B with 0, while the bots
// share the other 10 in any split. Both clients, their podiums and the server's scores must agree
// on that.
TEST_F(RaceDriverTest, TwoClientsAndTwoBotsRaceTwentyQuestionsToTheSamePodium)
{
    Racer a = startRacer("가온");
    Racer b = startRacer("나린");
    ASSERT_NO_FATAL_FAILURE(enterMatching(a));
    // B enters before anyone waits for the race scene, because both clients belong in one match
    // and bots are to fill just the two places left.
    ASSERT_NO_FATAL_FAILURE(enterMatching(b));
    ASSERT_TRUE(a.game->waitFor(object({{"scene", 7001}}), kScreenTimeout)) << stack->log();
    ASSERT_TRUE(b.game->waitFor(object({{"scene", 7001}}), kScreenTimeout)) << stack->log();
    // Read before the first question, so the later checks compare differences and do not depend on
    // what a new member starts with.
    const int coinsBefore = serverMember(a)["Coin"].asInt();
    const int scoreBeforeA = serverMember(a)["Score"].asInt();
    const int scoreBeforeB = serverMember(b)["Score"].asInt();

    std::map<std::string, int> wins;
    for (int stage = 1; stage <= 20; ++stage) {
        SCOPED_TRACE("question " + std::to_string(stage));
        const Shown onA = waitQuestion(*a.game, stage);
        const Shown onB = waitQuestion(*b.game, stage);
        ASSERT_EQ(onA.stage, stage);
        EXPECT_EQ(onB.q1, onA.q1) << "both clients show the same question";
        EXPECT_EQ(onB.q2, onA.q2);
        // Taken from the server's catalogue by the indices the client reports, not from anything
        // the client says about the answer.
        const std::string answer = answerOf(onA.q1, onA.q2);

        if (stage == 1) {
            // B's wrong word: the answer's first letters and a filler.
            std::string wrong = answer.substr(0, answer.size() - 3);
            // The filler is a grid letter that does not occur in the answer. It replaces the last
            // syllable, so the word has the answer's full length but can't be right: a nine-byte
            // answer keeps six bytes and gains three.
            for (const Json::Value& label : find(*b.game, object({{"type", "Label"}})))
                if (label["y"].asDouble() < 350 && label["text"].asString().size() == 3
                    && answer.find(label["text"].asString()) == std::string::npos) {
                    wrong += label["text"].asString();
                    break;
                }
            ASSERT_NO_FATAL_FAILURE(spell(*b.game, wrong));
            EXPECT_EQ(find(*b.game, object({{"image", "images/multi/multi_game_fail.png"}})).size(), 1u);
        }
        // An odd question, so A looks at the answer but does not spell it, and the bots still win.
        // The purchase costs coins without touching the expected scores.
        if (stage == 3) {
            tap(*a.game, object({{"image", "images/multi/multi_game_answer_btn_n.png"}}));
            const Json::Value example = object({{"type", "Label"}, {"text", answer}});
            ASSERT_TRUE(a.game->waitFor(object({{"node", example}}), kScreenTimeout)) << "the answer view";
            EXPECT_EQ(serverMember(a)["Coin"].asInt(), coinsBefore - kAnswerViewPrice);
            // The server's balance was checked above. This one is the program's own copy, which
            // must have followed it.
            EXPECT_EQ(a.game->send("state")["member"]["Coin"].asInt(), coinsBefore - kAnswerViewPrice);
        }
        // A's taps have to be done before the bots answer, 2 s after the question goes up. On odd
        // questions nobody but the bots gives the right word.
        if (stage % 2 == 0) {
            ASSERT_NO_FATAL_FAILURE(spell(*a.game, answer));
        }

        const std::string winnerOnA = waitWinner(*a.game, answer);
        const std::string winnerOnB = waitWinner(*b.game, answer);
        EXPECT_EQ(winnerOnA, winnerOnB);
        // Checks both directions: on an even question the winner must be A, on an odd one it must
        // not be. Which bot won is left open.
        EXPECT_EQ(winnerOnA == a.nickname, stage % 2 == 0) << winnerOnA;
        ++wins[winnerOnA];
    }

    for (Racer* racer : {&a, &b}) {
        SCOPED_TRACE(racer->nickname);
        ASSERT_TRUE(racer->game->waitFor(object({{"screen", 7005}}), kScreenTimeout)) << "no podium";
        const std::map<std::string, int> shown = podium(*racer->game);
        // Two clients and two bots. The count is checked separately because `wins` holds just the
        // names that won something, so a bot without a win would be missing from the loop below.
        EXPECT_EQ(shown.size(), 4u);
        for (const auto& [name, count] : wins)
            EXPECT_EQ(shown.at(name), count) << name;
        // B never won, yet must still be listed, with 0. A missing name makes `at` throw, which
        // fails the test too.
        EXPECT_EQ(shown.at(b.nickname), 0);
    }
    // One point for each question won, so A's score rises by 10 and B's stays where it was.
    EXPECT_EQ(serverMember(a)["Score"].asInt(), scoreBeforeA + wins[a.nickname]);
    EXPECT_EQ(serverMember(b)["Score"].asInt(), scoreBeforeB);

    for (Racer* racer : {&a, &b}) {
        tap(*racer->game, object({{"image", "images/multi/multi_result_done_btn.n.png"}}));
        EXPECT_TRUE(racer->game->waitFor(object({{"scene", 1001}}), kScreenTimeout)) << racer->nickname;
    }
    // Checked after both clients have gone back to the menu, since the match ends when nobody is
    // left in it.
    EXPECT_TRUE(serverEndedAMatch()) << stack->log();
}

// B drops out at question 4 and the race must still run to question 20 for A and the two bots. B
// answers nothing before that, so its absence from the winners and from the podium can be checked
// throughout.
TEST_F(RaceDriverTest, AClientKilledMidRaceLeavesTheOthersToFinish)
{
    Racer a = startRacer("다솜");
    Racer b = startRacer("라온");
    ASSERT_NO_FATAL_FAILURE(enterMatching(a));
    ASSERT_NO_FATAL_FAILURE(enterMatching(b));
    ASSERT_TRUE(a.game->waitFor(object({{"scene", 7001}}), kScreenTimeout)) << stack->log();
    ASSERT_TRUE(b.game->waitFor(object({{"scene", 7001}}), kScreenTimeout)) << stack->log();

    std::map<std::string, int> wins;
    for (int stage = 1; stage <= 20; ++stage) {
        SCOPED_TRACE("question " + std::to_string(stage));
        const Shown onA = waitQuestion(*a.game, stage);
        const std::string answer = answerOf(onA.q1, onA.q2);
        if (stage == 4) {
            b.game->waitForExit(0); // killed, not quit: the server only sees the connection drop
            const Json::Value left = object(
                {{"type", "Label"}, {"text", "[퇴장] [" + b.nickname + "]님께서 퇴장하였습니다"}, {"shown", false}});
            // A must be told that B has left before the race goes on. This wait can take long
            // enough for a bot to answer question 4 before A does.
            ASSERT_TRUE(a.game->waitFor(object({{"node", left}}), kScreenTimeout));
        }
        if (stage % 2 == 0) {
            ASSERT_NO_FATAL_FAILURE(spell(*a.game, answer));
        }
        const std::string winner = waitWinner(*a.game, answer);
        // Who wins is not fixed here, unlike in the test above: the podium is compared with the
        // announced winners, whoever they were.
        EXPECT_NE(winner, b.nickname);
        ++wins[winner];
    }
    ASSERT_TRUE(a.game->waitFor(object({{"screen", 7005}}), kScreenTimeout)) << "no podium";
    const std::map<std::string, int> shown = podium(*a.game);
    EXPECT_EQ(shown.size(), 3u) << "the one who left is not ranked";
    EXPECT_EQ(shown.count(b.nickname), 0u);
    for (const auto& [name, count] : wins)
        EXPECT_EQ(shown.at(name), count) << name;

    tap(*a.game, object({{"image", "images/multi/multi_result_done_btn.n.png"}}));
    EXPECT_TRUE(a.game->waitFor(object({{"scene", 1001}}), kScreenTimeout));
    // A was the last player to leave. The match can end just if the server also dropped B when its
    // connection broke.
    EXPECT_TRUE(serverEndedAMatch()) << "the server keeps no match: " << stack->log();
}

TEST_F(RaceDriverTest, AFriendMatchFromAnInvitationEndsWithATwoGroupPodium)
{
    Racer a = startRacer("마루");
    Racer b = startRacer("바름");
    // Both players have to be in the waiting room before the invitation, which finds B by
    // nickname. Neither presses the start button, so neither enters random matching.
    for (Racer* racer : {&a, &b}) {
        DriverClient& game = *racer->game;
        tap(game, object({{"image", "images/main/main_start_btn2_n.png"}}));
        ASSERT_TRUE(waitEnabled(game, "images/main/main_login_endter_btn_n.png")) << racer->nickname;
        tap(game, object({{"image", "images/main/main_login_endter_btn_n.png"}}));
        const std::string entered = "[입장] [" + racer->nickname + "]님께서 입장하였습니다";
        ASSERT_TRUE(game.waitFor(object({{"node", object({{"text", entered}})}}), kScreenTimeout)) << racer->nickname;
    }

    // A invites B by nickname; B accepts.
    tap(*a.game, object({{"image", "images/multi/multi_wait_invi_n.png"}}));
    ASSERT_TRUE(a.game->waitFor(object({{"screen", 6005}}), kScreenTimeout));
    tap(*a.game, object({{"type", "EditBox"}, {"image", "images/multi/multi_wait_invi_editbox.png"}}));
    ASSERT_TRUE(a.game->send("type", object({{"text", b.nickname}}))["ok"].asBool());
    // Typing fills the box, and ending the edit with "return" sends the name off. The waiting
    // label checked next shows that the invitation is under way.
    ASSERT_TRUE(a.game->send("editEnd", object({{"action", "return"}}))["ok"].asBool());
    ASSERT_TRUE(a.game->waitFor(object({{"node", object({{"text", "친구 기다리는중"}})}}), kScreenTimeout));
    const std::string invited = a.nickname + "님께서 게임에 초대하였습니다.\n참가하겠습니까?";
    ASSERT_TRUE(b.game->waitFor(object({{"node", object({{"text", invited}})}}), kScreenTimeout));
    b.game->send("step", object({{"seconds", 0.6}})); // the panel slides in first
    tap(*b.game, object({{"image", "images/multi/multi_wait_invi_receive_ok_btn_n.png"}}));

    for (Racer* racer : {&a, &b}) {
        ASSERT_TRUE(racer->game->waitFor(object({{"scene", 7001}}), kScreenTimeout)) << racer->nickname;
        // The flag and the second nickname picture tell a friend match from a random one, in the
        // state and on the screen.
        EXPECT_TRUE(racer->game->send("state")["multi"]["IsPVP"].asBool());
        EXPECT_EQ(find(*racer->game, object({{"image", "images/multi/multi_game_nick2.png"}})).size(), 1u);
    }

    // No bots in a friend match: A takes the first twelve questions, B the last eight.
    for (int stage = 1; stage <= 20; ++stage) {
        SCOPED_TRACE("question " + std::to_string(stage));
        const Shown onA = waitQuestion(*a.game, stage);
        const Shown onB = waitQuestion(*b.game, stage);
        EXPECT_EQ(onB.q1, onA.q1);
        EXPECT_EQ(onB.q2, onA.q2);
        const std::string answer = answerOf(onA.q1, onA.q2);
        // 12 and 8 make up the 20 questions and differ, so the podium has a definite first and
        // second place.
        Racer& answering = stage <= 12 ? a : b;
        // With no bots to answer, a question stays open until one of the two spells it, so there
        // is no race against the clock here.
        ASSERT_NO_FATAL_FAILURE(spell(*answering.game, answer));
        EXPECT_EQ(waitWinner(*a.game, answer), answering.nickname);
        EXPECT_EQ(waitWinner(*b.game, answer), answering.nickname);
    }

    // Two groups: 12 on the top step, 8 on the second; the board's centre is the window's.
    for (Racer* racer : {&a, &b}) {
        SCOPED_TRACE(racer->nickname);
        ASSERT_TRUE(racer->game->waitFor(object({{"screen", 7005}}), kScreenTimeout));
        // Compares the whole map, so an extra name on the podium fails as well as a wrong count.
        EXPECT_EQ(podium(*racer->game), (std::map<std::string, int>{{a.nickname, 12}, {b.nickname, 8}}));
        const Json::Value first = find(*racer->game, object({{"type", "Label"}, {"text", a.nickname + " : 12"}}));
        const Json::Value second = find(*racer->game, object({{"type", "Label"}, {"text", b.nickname + " : 8"}}));
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(second.size(), 1u);
        EXPECT_DOUBLE_EQ(first[0]["x"].asDouble(), 361);
        // The board's centre height plus the line's own offset: 360 + 312 = 672 for the first
        // group, against 360 + 287 = 647 for the second, which stands 25 lower.
        EXPECT_DOUBLE_EQ(first[0]["y"].asDouble(), 360 + 312);
        EXPECT_DOUBLE_EQ(second[0]["x"].asDouble(), 206);
        EXPECT_DOUBLE_EQ(second[0]["y"].asDouble(), 360 + 287);
        // The back key does what the done button does.
        racer->game->send("key", object({{"key", "back"}}));
        EXPECT_TRUE(racer->game->waitFor(object({{"scene", 1001}}), kScreenTimeout));
    }
    EXPECT_TRUE(serverEndedAMatch()) << stack->log();
}

// The podium after the last question: where each rank group stands on the
// board, and the done button (or the back key) back to the main menu.
#include "multi/RaceSceneTest.h"

#include "app/KDEnvironment.h"
#include "net/MultiGameInfo.h"

#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"

#include <algorithm>
#include <functional>
#include <map>

namespace {

// Plays races to their end in three ways: writing the counts and calling showResult directly,
// delivering all twenty announcements, or starting at stage 20 so that one announcement is enough.
// Each test then reads the result overlay through boardOf, which finds the board by its image
// path, and two of them through podiumLabels, which indexes the board's labels by text. A player
// is therefore looked up by the exact string "name : count", and a wrong count shows up as a
// missing label. Stage, IsPVP and the player records are static and outlive a scene, so the tests
// set stage, match type and names before startRace.
constexpr int kMainMenuTag = 1001;

// Null means either that the race has no overlay yet or that the overlay has no board among its
// direct children.
engine::Sprite* boardOf(const MultiGameScene* race)
{
    engine::LayerColor* overlay = race->getResultOverlay();
    if (!overlay)
        return nullptr;
    for (engine::Node* child : overlay->getChildren())
        if (child->getImagePath() == "images/multi/multi_result_bg.png")
            return dynamic_cast<engine::Sprite*>(child);
    return nullptr;
}

// The board's labels by their text.
std::map<std::string, engine::Label*> podiumLabels(const MultiGameScene* race)
{
    // Without a board the map stays empty, so a lookup fails as a test expectation. Labels with
    // the same text would share one entry; the names within a race differ, so their texts do too.
    std::map<std::string, engine::Label*> labels;
    if (engine::Sprite* board = boardOf(race))
        for (engine::Node* child : board->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child))
                labels[label->getString()] = label;
    return labels;
}

// Measured from a real label, not written as a number, so the expected places follow the font's
// metrics. A label 30 high gives a step of 35.
float lineStep()
{
    return engine::Label::create("닉네임", "fonts/BMJUA_ttf.ttf", 24)->getContentSize().height + 5;
}

} // namespace

TEST_F(RaceSceneTest, PodiumPlacesEachRankGroup)
{
    struct Spot {
        std::string label;
        float x;
        // y as a function of the label's own height h and the line step s.
        std::function<float(float h, float s)> y;
        engine::Vec2 anchor{0.5f, 0.5f};
    };
    struct Case {
        const char* what;
        bool friendMatch;
        std::vector<std::pair<std::string, int>> players;
        // Spots whose order inside a group is not defined list every label
        // that may stand there.
        std::vector<std::vector<Spot>> groups;
    };
    const auto at = [](float y) { return [y](float, float) { return y; }; };
    // Ranks are dense: after two players with 5, the one with 3 takes the second place at (206,
    // 287), not the third. With h = 30 and s = 35 the two leaders stand at y 327 and 292. Four
    // equal counts form one first group that starts higher and runs down 356, 321, 286, 251. The
    // fourth place is the one anchored at its left edge.
    const std::vector<Case> cases{
        {"5, 5, 3, 1",
         false,
         {{kMe, 5}, {"가람", 5}, {"나래", 3}, {"다온", 1}},
         {{{"나 : 5", 361, [](float h, float) { return 312 + h / 2; }},
           {"가람 : 5", 361, [](float h, float s) { return 312 + h / 2 - s; }}},
          {{"나래 : 3", 206, at(287)}},
          {{"다온 : 1", 519, at(267)}}}},
        {"all four at 0",
         false,
         {{kMe, 0}, {"가람", 0}, {"나래", 0}, {"다온", 0}},
         {{{"나 : 0", 361, at(356)},
           {"가람 : 0", 361, [](float, float s) { return 356 - s; }},
           {"나래 : 0", 361, [](float h, float s) { return 356 - (s + h + 5); }},
           {"다온 : 0", 361, [](float h, float s) { return 356 - (s + 2 * (h + 5)); }}}}},
        {"a friend match, 7 and 4",
         true,
         {{"가람", 7}, {kMe, 4}},
         {{{"가람 : 7", 361, at(312)}}, {{"나 : 4", 206, at(287)}}}},
        {"four different counts",
         false,
         {{kMe, 2}, {"가람", 9}, {"나래", 4}, {"다온", 0}},
         {{{"가람 : 9", 361, at(312)}},
          {{"나래 : 4", 206, at(287)}},
          {{"나 : 2", 519, at(267)}},
          {{"다온 : 0", 313, at(171), engine::Vec2(0, 0.5f)}}}},
    };
    const float s = lineStep();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MultiGameInfo::IsPVP = c.friendMatch;
        std::vector<std::string> names;
        for (const auto& player : c.players)
            names.push_back(player.first);
        enterPlayers(names);
        MultiGameScene* layer = startRace();
        ASSERT_NE(layer, nullptr);
        // Writing the counts into the shared records replaces playing the questions; showResult
        // below has to turn them into groups and label texts.
        for (const auto& [name, correct] : c.players)
            MultiGameInfo::PlayerList.at(name)->CorrectCount = correct;

        layer->buttonDisable();
        layer->showResult();
        const auto labels = podiumLabels(layer);
        size_t expectedLabels = 0;
        for (const auto& group : c.groups) {
            expectedLabels += group.size();
            // Equal counts keep no defined order: the group's places must be
            // filled by exactly the group's players.
            std::vector<engine::Vec2> places;
            std::vector<engine::Vec2> found;
            for (const Spot& spot : group) {
                auto it = labels.find(spot.label);
                ASSERT_NE(it, labels.end()) << spot.label;
                // The height comes from the label found, because the expected y is the label's
                // centre and moves with its own height.
                const float h = it->second->getContentSize().height;
                places.emplace_back(spot.x, spot.y(h, s));
                found.push_back(it->second->getPosition());
                EXPECT_EQ(it->second->getAnchorPoint(), spot.anchor) << spot.label;
            }
            // Sorting both lists by y drops who stands where: 가람 above 나 passes as well as 나 above
            // 가람. Comparing y alone is enough since the spots of a group share one x.
            std::sort(places.begin(), places.end(), [](engine::Vec2 a, engine::Vec2 b) { return a.y < b.y; });
            std::sort(found.begin(), found.end(), [](engine::Vec2 a, engine::Vec2 b) { return a.y < b.y; });
            ASSERT_EQ(found.size(), places.size());
            for (size_t i = 0; i < places.size(); ++i) {
                EXPECT_FLOAT_EQ(found[i].x, places[i].x);
                EXPECT_NEAR(found[i].y, places[i].y, 0.01f);
            }
        }
        // Catches labels beyond the expected ones, such as a third line in a match of two players.
        EXPECT_EQ(labels.size(), expectedLabels);
        MultiGameInfo::IsPVP = false;
    }
}

TEST_F(RaceSceneTest, TwentyAnnouncementsLeadToAPodiumOfTheServersCounts)
{
    MultiGameScene* layer = startRace();
    ASSERT_NE(layer, nullptr);
    const std::vector<std::string> winners{kMe, "가람", kMe, "나래", "가람", kMe};
    std::map<std::string, int> counts;
    for (int question = 1; question <= 20; ++question) {
        // The six winners repeat, starting at index 1 for question 1. Eighteen questions make
        // three full rounds and the last two go to 가람 and this player, so the totals are 10, 7 and
        // 3.
        const std::string& winner = winners[static_cast<size_t>(question) % winners.size()];
        ++counts[winner];
        // The announcement names the winner of the current question and already carries the number
        // of the next one, so the twentieth says 21 and opens the podium instead of a question.
        deliver("N", won(question + 1, question % 3, 0, winner));
        h.advance(1.75f);
        if (question < 20) {
            ASSERT_EQ(layer->getResultOverlay(), nullptr) << "question " << question;
        }
    }
    ASSERT_NE(layer->getResultOverlay(), nullptr);
    const auto labels = podiumLabels(layer);
    for (const auto& [name, count] : counts) {
        SCOPED_TRACE(name);
        EXPECT_EQ(labels.count(name + " : " + std::to_string(count)), 1u);
    }
    // This player never wins, so the loop over the counts does not cover the name; a count of 0
    // must still get its label.
    EXPECT_EQ(labels.count("다온 : 0"), 1u);
}

TEST_F(RaceSceneTest, DoneAndTheBackKeyOnThePodiumReturnToTheMainMenu)
{
    for (bool backKey : {false, true}) {
        SCOPED_TRACE(backKey ? "back key" : "done button");
        enterPlayers({kMe, "가람"});
        MultiGameInfo::Stage = 20;
        MultiGameScene* layer = startRace();
        ASSERT_NE(layer, nullptr);
        deliver("N", won(21, 0, 0, kMe));
        h.advance(1.75f);
        ASSERT_NE(layer->getResultOverlay(), nullptr);
        ASSERT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 7005);
        // The activity's log runs on across both rounds, so the banner is checked as one more call
        // than before, not as a total.
        const int adsBefore = h.activity().count("JniShowFullBanner");

        if (backKey) {
            h.back();
        } else {
            engine::Node* done = nullptr;
            for (engine::Node* child : boardOf(layer)->getChildren())
                if (auto* menu = dynamic_cast<engine::Menu*>(child))
                    done = menu->getChildren().at(0);
            ASSERT_NE(done, nullptr);
            EXPECT_EQ(done->getImagePath(), "images/multi/multi_result_done_btn.n.png");
            EXPECT_EQ(done->getPosition(), engine::Vec2(360, 42));
            h.tap(done);
        }
        // Leaving takes effect at once: the delegate is cleared and the leave message is out
        // before the next frame. The main menu is looked for only after that frame has run.
        EXPECT_EQ(KDSocketIO::getInstance()->getDelegate(), nullptr);
        EXPECT_EQ(sent(), std::vector<std::string>{"eR "});
        h.frame();
        ASSERT_NE(h.runningScene()->getChildByTag(kMainMenuTag), nullptr);
        EXPECT_EQ(h.activity().count("JniShowFullBanner"), adsBefore + 1);
        // The main menu closed the connection: connect again for the next round.
        TearDown();
        SetUp();
    }
}

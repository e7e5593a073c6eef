// A whole race against the real dev stack's bots, in this process: the
// catalogue comes from the game server, a stand-in for the waiting room
// enters random matching and hands the formed match to the race the way the
// waiting room does, and the race is played by tapping the tiles that show
// the answer's letters. The server's own records are the reference: its
// judging (the announcements), its coins after an answer view and its
// stored score.
#include "app/KDBase64.h"
#include "app/KDEnvironment.h"
#include "multi/KDSocketIO.h"
#include "multi/KDSocketIODelegate.h"
#include "multi/MultiGameScene.h"
#include "net/MemberInfo.h"
#include "net/MultiGameInfo.h"
#include "net/MultiGameInfoItem.h"
#include "net/NetManager.h"
#include "net/ReplyFields.h"
#include "net/Sp_QList.h"
#include "net/StageInfo.h"
#include "support/DevStack.h"
#include "support/RawFormPoster.h"
#include "support/SceneHarness.h"

#include "engine/network/CurlHttpTransport.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr const char* kNickname = "경주자";
constexpr int kAnswerViewPrice = 10;

// Bots that are always right, a second and a half after a question goes
// up: far slower than a tap here, so this player wins what it answers and
// the bots win the questions it leaves alone.
const char* const kSettings = R"({"realtime": {
    "matchWaitSeconds": 0.2, "clientCountdownSeconds": 0, "clientRevealSeconds": 0,
    "bots": {"enabled": true, "fillAfterSeconds": 0.2, "accuracy": 1,
             "answerDelayMinSeconds": 1.5, "answerDelayMaxSeconds": 1.8, "chatChance": 1}}})";

// Stands where the waiting room would: enters the room, asks for a random
// match and, once it is formed, fills the match store from "md".
class WaitingRoomStandIn : public KDSocketIODelegate {
public:
    void onKDSocketI_Connect(engine::SIOClient*) override {}
    void onKDSocketI_Message(engine::SIOClient*, const std::string&) override {}
    void onKDSocketI_Close(engine::SIOClient*) override { ended = true; }
    void onKDSocketI_Error(engine::SIOClient*, const std::string&) override { ended = true; }
    void onKDSocketI_fireEventToScript(engine::SIOClient*, const std::string& name, const std::string& data) override
    {
        KDSocketIO* io = KDSocketIO::getInstance();
        if (name == "connect") {
            io->setIsConnect(true);
            io->emit("waitingRoom", payload());
        } else if (name == "wrJ" && data.find(kNickname) != std::string::npos && !joined) {
            joined = true;
            io->emit("joinGameRoom", payload());
        } else if (name == "md") {
            Json::Value md;
            if (!ReplyFields::parse(data.c_str(), md))
                return;
            MultiGameInfo::Reset();
            MultiGameInfo::Stage = ReplyFields::intOf(md, "s", 1);
            MultiGameInfo::QuizNum = ReplyFields::intOf(md, "q1", 0);
            MultiGameInfo::QuizNumSub = ReplyFields::intOf(md, "q2", 0);
            for (int d = 1; d <= 4; ++d) {
                MultiGameInfoItem* item = MultiGameInfoItem::create();
                item->Name = ReplyFields::textOf(md, ("n" + std::to_string(d)).c_str());
                item->Score = ReplyFields::intOf(md, ("s" + std::to_string(d)).c_str(), 0);
                MultiGameInfo::PlayerList.insert(item->Name, item);
                MultiGameInfo::PlayerListVector.pushBack(item);
            }
            matched = true;
        }
    }

    static std::string payload()
    {
        Json::Value p;
        p["i"] = KDBase64::getInstance()->Base64Encode(KDEnvironment::getInstance()->getMemberID());
        p["n"] = kNickname;
        p["s"] = MemberInfo::MyScore;
        return KDSocketIO::payloadText(p);
    }

    bool joined = false;
    bool matched = false;
    bool ended = false;
};

class CatalogueLoad : public Sp_QListDelegate {
public:
    void onSp_QListSuccess() override { done = true; }
    void onSp_QListFail(int code) override { failCode = code; }
    bool done = false;
    int failCode = 0;
};

class RaceDevStackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::system("command -v node >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "node is not installed: no dev stack to race against";
        stack = std::make_unique<DevStack>(kSettings);
        ASSERT_TRUE(stack->started()) << stack->log();
        engine::HttpClient::getInstance()->setTransport(std::make_shared<engine::CurlHttpTransport>());
        NetManager::setBaseUrl(stack->baseUrl());
        KDSocketIO::setServerAddresses(stack->realtimeA(), stack->realtimeB());

        memberId = "race-dev-stack-" + std::to_string(::getpid());
        h.activity().strings["JniGetMemberID"] = memberId;
        const Json::Value member = post("Bright/Leaf/MemberInfo.jsp", "MemberID=" + encodedMember());
        ASSERT_EQ(
            post("Bright/Leaf/UpdateNickName.jsp", "MemberID=" + encodedMember() + "&NickName=" + kNickname)["result"]
                .asInt(),
            1);
        MemberInfo::NickName = kNickname;
        MemberInfo::Coin = member["Coin"].asInt();
        MemberInfo::MyScore = member["Score"].asInt();
        MemberInfo::IsHomeServerON = 0;
    }

    void TearDown() override
    {
        KDSocketIO::releaseInstance();
        pumpFor(300ms);
        engine::HttpClient::getInstance()->setTransport(nullptr);
        NetManager::setBaseUrl(NetManager::kDefaultBaseUrl);
        KDSocketIO::setServerAddresses(KDSocketIO::kDefaultAddressA, KDSocketIO::kDefaultAddressB);
    }

    std::string encodedMember() const { return KDBase64::getInstance()->Base64Encode(memberId); }

    Json::Value post(const std::string& path, const std::string& body)
    {
        RawFormPoster poster;
        const auto reply = poster.post(stack->baseUrl() + path, body);
        Json::Value parsed;
        EXPECT_TRUE(reply.transportSucceeded && Json::Reader().parse(reply.body, parsed)) << path << ": " << reply.body;
        return parsed;
    }

    // Runs frames (1/60 s of virtual time each, with a short real pause for
    // the network) until `done`, for at most `timeout` of real time.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            h.frame();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    void pumpFor(std::chrono::milliseconds duration)
    {
        runUntil([] { return false; }, duration);
    }

    MultiGameScene* race() const { return h.layer<MultiGameScene>(MultiGameScene::kTag); }

    // Taps the grid tiles that spell `word`, each found by the text on it.
    void spell(const std::string& word)
    {
        for (size_t i = 0; i < word.size(); i += 3) {
            const std::string letter = word.substr(i, 3);
            engine::MenuItemImage* found = nullptr;
            for (engine::MenuItemImage* tile : race()->getTileButtons()) {
                auto* label = dynamic_cast<engine::Label*>(tile->getChildByTag(MultiGameScene::kTileLabelTag));
                if (tile->getTag() == MultiGameScene::kTileInGrid && label && label->getString() == letter) {
                    found = tile;
                    break;
                }
            }
            ASSERT_NE(found, nullptr) << "no tile shows " << letter;
            h.tap(found);
        }
    }

    // The winners the race announced, in order, from its chat.
    static std::vector<std::string> announcedWinners(const MultiGameScene* race)
    {
        std::vector<std::string> winners;
        const auto& lines = race->getChatLines();
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string& text = lines.at(i)->getString();
            const std::string tail = "]님께서 맞히셨습니다";
            const size_t end = text.rfind(tail);
            if (text.rfind("[정답] ", 0) != 0 || end == std::string::npos)
                continue;
            const size_t open = text.rfind('[', end);
            winners.push_back(text.substr(open + 1, end - open - 1));
        }
        return winners;
    }

    SceneHarness h;
    std::unique_ptr<DevStack> stack;
    std::string memberId;
};

} // namespace

TEST_F(RaceDevStackTest, ALonePlayerRacesTheBotsThroughTwentyQuestionsToThePodium)
{
    CatalogueLoad catalogue;
    Sp_QList load;
    load.setDelegate(&catalogue);
    load.execute();
    ASSERT_TRUE(runUntil([&] { return catalogue.done || catalogue.failCode; })) << "no catalogue";
    ASSERT_TRUE(catalogue.done) << catalogue.failCode;
    ASSERT_GT(StageInfo::stageInfoList.size(), 0u);

    WaitingRoomStandIn room;
    KDSocketIO::getInstance()->setDelegate(&room);
    KDSocketIO::getInstance()->connect();
    ASSERT_TRUE(runUntil([&] { return room.matched || room.ended; })) << stack->log();
    ASSERT_TRUE(room.matched);
    ASSERT_EQ(MultiGameInfo::PlayerListVector.size(), 4u);
    const int scoreBefore = post("Bright/Leaf/MemberInfo.jsp", "MemberID=" + encodedMember())["Score"].asInt();
    const int coinsBefore = MemberInfo::Coin;

    engine::Director::getInstance().runWithScene(MultiGameScene::createScene());
    ASSERT_TRUE(runUntil([&] { return race() != nullptr; }));
    MultiGameScene* layer = race();
    ASSERT_EQ(KDSocketIO::getInstance()->getDelegate(), layer);

    // Questions 1 to 20: a wrong word first on the second; the answer view
    // bought on the fifth; this player answers the even ones, the bots win
    // the odd ones.
    int myWins = 0;
    for (int question = 1; question <= 20; ++question) {
        SCOPED_TRACE("question " + std::to_string(question));
        ASSERT_TRUE(runUntil([&] { return MultiGameInfo::Stage == question && !layer->isQuestionClosed(); }));
        const std::string answer = layer->getAnswer();
        ASSERT_FALSE(answer.empty());
        if (question == 5) {
            h.tap(layer->getAnswerViewButton());
            ASSERT_TRUE(runUntil([&] { return layer->getExampleLabel()->getString() == answer; }));
            EXPECT_EQ(MemberInfo::Coin, coinsBefore - kAnswerViewPrice);
            EXPECT_EQ(post("Bright/Leaf/MemberInfo.jsp", "MemberID=" + encodedMember())["Coin"].asInt(),
                      coinsBefore - kAnswerViewPrice);
        }
        if (question == 2) {
            // The first two letters and a tile that is not the third.
            std::string wrong = answer.substr(0, answer.size() - 3);
            for (const std::string& text : layer->getTileTexts())
                if (!text.empty() && text != answer.substr(answer.size() - 3)
                    && answer.find(text) == std::string::npos) {
                    wrong += text;
                    break;
                }
            spell(wrong);
            EXPECT_EQ(layer->getMarkImage()->getImagePath(), "images/multi/multi_game_fail.png");
            ASSERT_TRUE(runUntil([&] { return layer->getTileMenu()->isEnabled(); }));
            // Back to the grid with the tiles still in their slots.
            for (size_t i = 0; i < layer->getSlotRecords().size(); ++i)
                if (engine::MenuItemImage* placed = layer->getSlotRecords().at(i)->PlacedTile)
                    h.tap(placed);
        }
        if (question % 2 == 0) {
            spell(answer);
            ++myWins;
        }
        ASSERT_TRUE(runUntil([&] { return layer->isQuestionClosed() && MultiGameInfo::Stage == question + 1; }))
            << stack->log();
    }
    ASSERT_TRUE(runUntil([&] { return layer->getResultOverlay() != nullptr; }));

    // The server judged: every even question went to this player (the bots
    // wait longer than a tap takes), the odd ones to bots.
    const std::vector<std::string> winners = announcedWinners(layer);
    ASSERT_EQ(winners.size(), 20u);
    std::map<std::string, int> counts;
    for (size_t i = 0; i < winners.size(); ++i) {
        ++counts[winners[i]];
        EXPECT_EQ(winners[i] == kNickname, i % 2 == 1) << "question " << i + 1 << " won by " << winners[i];
    }
    EXPECT_EQ(MultiGameInfo::PlayerList.at(kNickname)->CorrectCount, myWins);
    EXPECT_EQ(post("Bright/Leaf/MemberInfo.jsp", "MemberID=" + encodedMember())["Score"].asInt(), scoreBefore + myWins);

    // The podium shows each player with the count the server's announcements gave.
    std::map<std::string, int> shown;
    for (engine::Node* child : layer->getResultOverlay()->getChildren())
        for (engine::Node* part : child->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(part)) {
                const std::string text = label->getString();
                const size_t colon = text.rfind(" : ");
                shown[text.substr(0, colon)] = std::atoi(text.substr(colon + 3).c_str());
            }
    for (const auto& [name, count] : counts)
        EXPECT_EQ(shown[name], count) << name;
    EXPECT_EQ(shown.size(), 4u);

    // Done: the server hears "eR", the match ends there, the main menu follows.
    layer->resultDoneBtnCallBack(nullptr);
    ASSERT_TRUE(runUntil([&] { return h.runningScene()->getChildByTag(1001) != nullptr; }));
    ASSERT_TRUE(runUntil([&] { return stack->log().find(" ended") != std::string::npos; }, 5s)) << stack->log();
}

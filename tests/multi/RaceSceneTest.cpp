/*
 * Builds the world a race scene test runs in and carries messages between the race and a peer
 * process that echoes what it receives. One peer serves the whole suite; each test gets its own
 * connection, catalogue and player list. Events travel from the connection through the relay to
 * the race, while the peer's "seen" echoes are held back in m_seen, where sent() collects them.
 * The relay has to be the delegate before connecting, and again after a race has entered, because
 * the race makes itself the delegate.
 */
#include "multi/RaceSceneTest.h"

#include "app/KDUtils.h"
#include "net/MemberInfo.h"
#include "net/MultiGameInfo.h"
#include "net/MultiGameInfoItem.h"
#include "net/StageInfo.h"
#include "net/StageInfoItem.h"

#include "engine/base/TaskQueue.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ui/MenuItem.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/RecordingAudioBackend.h"

#include <json/json.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Each filler is one Hangul syllable, three bytes in UTF-8, like the letters of the answers. There
// must be enough of them left to reach sixteen tiles once those found in the answer are dropped:
// "바나나" has three letters and rules out 나 and 바, which leaves fourteen to choose from.
const std::vector<std::string> kFillers{"가", "나", "다", "라", "마", "바", "사", "아",
                                        "자", "차", "카", "타", "파", "하", "거", "너"};

// Sixteen tiles: the answer's letters, then fillers that are not among them.
std::string tilesFor(const std::string& answer)
{
    std::vector<std::string> tiles;
    // Steps by three bytes, the UTF-8 length of a Hangul syllable, so the nine bytes of "호랑이"
    // become three tiles. An answer with ASCII letters or spaces would be cut in the wrong places.
    // Repeated letters stay repeated: "바나나" gives 바, 나, 나.
    for (size_t i = 0; i < answer.size(); i += 3)
        tiles.push_back(answer.substr(i, 3));
    for (const std::string& filler : kFillers) {
        if (tiles.size() == 16)
            break;
        // A filler equal to an answer letter would put a second tile with that text in the grid,
        // and a lookup by text could then pick either.
        if (answer.find(filler) == std::string::npos)
            tiles.push_back(filler);
    }
    std::string entry;
    for (const std::string& tile : tiles)
        entry += (entry.empty() ? "" : ",") + tile;
    return entry;
}

// The example text carries the record and the index, so it differs for every question: record 1,
// index 2 gets "ㅇㅅ1-2". The answers run from one letter to eight, to cover different word lengths.
std::vector<std::vector<RaceQuestion>> makeQuestions()
{
    const std::vector<std::vector<std::string>> answers{
        {"호랑이", "기린", "해", "무궁화꽃이피", "무궁화꽃이피었"},
        {"대한민국", "아이스크림", "무궁화꽃이피었네", "별"},
        {"사과", "포도", "바나나"},
    };
    std::vector<std::vector<RaceQuestion>> questions;
    for (size_t r = 0; r < answers.size(); ++r) {
        questions.emplace_back();
        for (size_t q = 0; q < answers[r].size(); ++q)
            questions.back().push_back(
                {answers[r][q], "ㅇㅅ" + std::to_string(r) + "-" + std::to_string(q), tilesFor(answers[r][q])});
    }
    return questions;
}

const std::vector<std::vector<RaceQuestion>>& questions()
{
    // Built once, on first use, and kept until the process ends, so references handed out by
    // raceQuestion() stay valid across tests.
    static const auto all = makeQuestions();
    return all;
}

// An object payload as compact JSON with Hangul unescaped, so that tests can
// write what they expect; any other text as it is.
std::string readable(const std::string& payload)
{
    Json::Value object;
    if (payload.empty() || !Json::Reader().parse(payload, object) || !object.isObject())
        return payload;
    Json::StreamWriterBuilder builder;
    // An empty indentation puts the whole object on one line. JsonCpp writes members sorted by
    // key, so expected texts must list their keys in that order, not in the order the race set
    // them.
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, object);
}

// Runs queued network reports in real time without stepping a frame, so the scene's virtual clock
// stands still. The queue is run before each check, so the condition is tested at least once, even
// with a zero timeout.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        engine::engineThreadQueue().runPending();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
}

} // namespace

const RaceQuestion& raceQuestion(int record, int index)
{
    // Both indices count from 0, and at() throws when one is out of range; a negative index
    // becomes a huge size_t and throws as well.
    return questions().at(static_cast<size_t>(record)).at(static_cast<size_t>(index));
}

// Stands between the connection and the race: the peer's "seen" answers are
// kept for the test, everything else goes on to the race as it came.
class RaceSceneTest::Relay : public KDSocketIODelegate {
public:
    explicit Relay(std::vector<std::string>& seen)
        : m_seen(seen)
    {
    }

    KDSocketIODelegate* target = nullptr; // the race; null until it entered
    bool connected = false;
    bool ended = false;

    void onKDSocketI_Connect(engine::SIOClient* client) override
    {
        if (target)
            target->onKDSocketI_Connect(client);
    }
    void onKDSocketI_Message(engine::SIOClient* client, const std::string& text) override
    {
        if (target)
            target->onKDSocketI_Message(client, text);
    }
    void onKDSocketI_Close(engine::SIOClient* client) override
    {
        // Recorded even while there is no race to forward to, so that SetUp stops waiting as soon
        // as a connection fails.
        ended = true;
        if (target)
            target->onKDSocketI_Close(client);
    }
    void onKDSocketI_Error(engine::SIOClient* client, const std::string& text) override
    {
        ended = true;
        if (target)
            target->onKDSocketI_Error(client, text);
    }
    void onKDSocketI_fireEventToScript(engine::SIOClient* client, const std::string& name,
                                       const std::string& data) override
    {
        if (name == "connect")
            connected = true;
        if (name == "seen") {
            Json::Value seen;
            Json::Reader().parse(data, seen);
            const Json::Value& args = seen["args"];
            // Keeps the event name, a space and the first argument. An event without arguments, or
            // with an empty one, still ends in the space, which the marker comparison in sent()
            // relies on.
            m_seen.push_back(seen["event"].asString() + " " + readable(args.size() > 0 ? args[0].asString() : ""));
            return;
        }
        if (target)
            target->onKDSocketI_fireEventToScript(client, name, data);
    }

private:
    // The fixture's own list, not a copy: the relay appends to it and sent() reads and empties it.
    std::vector<std::string>& m_seen;
};

// Defaulted here rather than in the header, because unique_ptr<Relay> needs the complete Relay
// type to destroy it.
RaceSceneTest::RaceSceneTest() = default;
RaceSceneTest::~RaceSceneTest() = default;

std::unique_ptr<TestProcess> RaceSceneTest::s_peer;
std::string RaceSceneTest::s_peerAddress;

void RaceSceneTest::SetUpTestSuite()
{
    if (std::system("command -v node >/dev/null 2>&1") != 0)
        return;
    s_peer = std::make_unique<TestProcess>(
        std::vector<std::string>{"node", std::string(BL_MULTI_PEERS_DIR) + "/payload_peer.mjs"});
    const auto listening = s_peer->waitForLine("listening ", 20s);
    if (listening)
        s_peerAddress = "http://127.0.0.1:" + listening->substr(10);
}

void RaceSceneTest::TearDownTestSuite()
{
    s_peer.reset();
    s_peerAddress.clear();
    // The network thread's last reports must run now: left in the engine's
    // queue they would be destroyed at exit, after the network module's own
    // statics are gone.
    pumpUntil([] { return false; }, 300ms);
    engine::engineThreadQueue().runPending();
}

void RaceSceneTest::SetUp()
{
    if (s_peerAddress.empty())
        GTEST_SKIP() << "node is not installed or the peer did not start: no realtime peer to race against";
    h.activity().strings["JniGetMemberID"] = "member-race";
    MemberInfo::NickName = kMe;
    MemberInfo::Coin = 100;
    MemberInfo::MyScore = 40;
    fillCatalogue();
    enterPlayers({kMe, "가람", "나래", "다온"});
    MultiGameInfo::Stage = 1;
    MultiGameInfo::QuizNum = 0;
    MultiGameInfo::QuizNumSub = 0;

    // Both addresses lead to the one peer, so it does not matter which of them the connection
    // picks.
    KDSocketIO::setServerAddresses(s_peerAddress, s_peerAddress);
    MemberInfo::IsHomeServerON = 0;
    m_relay = std::make_unique<Relay>(m_seen);
    KDSocketIO* io = KDSocketIO::getInstance();
    io->setDelegate(m_relay.get());
    io->connect();
    ASSERT_TRUE(pumpUntil([&] { return m_relay->connected || m_relay->ended; }));
    ASSERT_FALSE(m_relay->ended);
    // What the waiting room does once it has seen "connect".
    io->setIsConnect(true);
}

void RaceSceneTest::TearDown()
{
    // The connection goes first, then the reports already queued are run, and only then is the
    // relay destroyed, since it is the delegate until that point. After a skipped SetUp there is
    // no relay and the reset does nothing.
    KDSocketIO::releaseInstance();
    engine::engineThreadQueue().runPending();
    KDSocketIO::setServerAddresses(KDSocketIO::kDefaultAddressA, KDSocketIO::kDefaultAddressB);
    m_relay.reset();
}

void RaceSceneTest::fillCatalogue()
{
    StageInfo::reSet();
    for (size_t r = 0; r < questions().size(); ++r) {
        StageInfoItem* item = StageInfoItem::create();
        // Stages count from 1 while records count from 0, so record 0 becomes stage 1. The four
        // lists filled below run in parallel: one index gives the answer, hint, example and tiles
        // of the same question.
        item->Stage = static_cast<int>(r) + 1;
        item->Subject = "주제" + std::to_string(r);
        for (const RaceQuestion& q : questions()[r]) {
            item->AnswerList.push_back(q.answer);
            item->HintList.push_back("힌트");
            item->ExampleList.push_back(q.example);
            item->MultiexList.push_back(q.tiles);
        }
        StageInfo::stageInfoList.pushBack(item);
    }
}

void RaceSceneTest::enterPlayers(const std::vector<std::string>& names)
{
    MultiGameInfo::Reset();
    for (const std::string& name : names) {
        MultiGameInfoItem* item = MultiGameInfoItem::create();
        item->Name = name;
        item->Score = 100;
        // The same item goes into the map and the vector, so a change made through one is seen
        // through the other.
        MultiGameInfo::PlayerList.insert(name, item);
        MultiGameInfo::PlayerListVector.pushBack(item);
    }
}

MultiGameScene* RaceSceneTest::startRace()
{
    engine::Director& director = engine::Director::getInstance();
    if (race()) {
        // A race that leaves starts a fresh match in the stores: keep the one
        // this test set up until the old race is gone.
        const int stage = MultiGameInfo::Stage;
        const int quizNum = MultiGameInfo::QuizNum;
        const int quizNumSub = MultiGameInfo::QuizNumSub;
        const auto players = MultiGameInfo::PlayerListVector;
        const auto byName = MultiGameInfo::PlayerList;
        // An empty scene pushes the old race out; leaving may take a few frames, so up to three
        // are stepped before the stores are put back.
        director.replaceScene(engine::Scene::create());
        for (int frames = 0; frames < 3 && race(); ++frames)
            h.frame();
        MultiGameInfo::Stage = stage;
        MultiGameInfo::QuizNum = quizNum;
        MultiGameInfo::QuizNumSub = quizNumSub;
        MultiGameInfo::PlayerListVector = players;
        MultiGameInfo::PlayerList = byName;
    }
    // runWithScene is for the first scene only; once one is running, the new scene has to replace
    // it.
    if (director.getRunningScene())
        director.replaceScene(MultiGameScene::createScene());
    else
        director.runWithScene(MultiGameScene::createScene());
    for (int frames = 0; frames < 3 && !race(); ++frames)
        h.frame();
    MultiGameScene* layer = race();
    if (layer) {
        // The race took the connection over; the relay goes between them.
        EXPECT_EQ(KDSocketIO::getInstance()->getDelegate(), layer);
        m_relay->target = layer;
        KDSocketIO::getInstance()->setDelegate(m_relay.get());
    }
    return layer;
}

void RaceSceneTest::deliver(const std::string& eventName, const std::string& data)
{
    KDSocketIO::getInstance()->fireEventToScript(KDSocketIO::getInstance()->getClient(), eventName, data);
}

std::string RaceSceneTest::won(int nextStage, int q1, int q2, const std::string& winner)
{
    Json::Value payload;
    payload["s"] = nextStage;
    payload["q1"] = q1;
    payload["q2"] = q2;
    payload["n"] = winner;
    return Json::FastWriter().write(payload);
}

std::vector<std::string> RaceSceneTest::sent()
{
    // The number makes each marker unique, so a late answer to an earlier one cannot end this
    // wait.
    const std::string marker = "marker" + std::to_string(++m_markers);
    KDSocketIO* io = KDSocketIO::getInstance();
    // A race that left detached itself: the peer's answers still come here.
    if (!io->getDelegate()) {
        m_relay->target = nullptr;
        io->setDelegate(m_relay.get());
    }
    const bool canSend = io->getClient() && io->getIsConnect();
    if (canSend)
        io->emit(marker, "");
    // Waits until this call's marker is the last line seen. Without a usable connection no marker
    // is sent, so the wait runs its full ten seconds and returns what has arrived, without
    // reporting a failure.
    const bool arrived = pumpUntil([&] { return !m_seen.empty() && m_seen.back() == marker + " "; }, 10s);
    EXPECT_TRUE(!canSend || arrived) << "the peer did not answer";
    std::vector<std::string> events;
    for (const std::string& line : m_seen)
        if (line.rfind("marker", 0) != 0)
            events.push_back(line);
    m_seen.clear();
    return events;
}

engine::MenuItemImage* RaceSceneTest::tileWith(const std::string& text) const
{
    for (engine::MenuItemImage* tile : race()->getTileButtons()) {
        auto* label = dynamic_cast<engine::Label*>(tile->getChildByTag(MultiGameScene::kTileLabelTag));
        // Only tiles still tagged as in the grid count, so a letter needed twice is found on
        // another tile once the first has left the grid. A race must be running, as race() is used
        // unchecked.
        if (tile->getTag() == MultiGameScene::kTileInGrid && label && label->getString() == text)
            return tile;
    }
    return nullptr;
}

void RaceSceneTest::tapTile(engine::MenuItemImage* tile)
{
    // A failed assertion leaves only this function; tapTiles() goes on with the next letter, and
    // its trace names the one that was not found.
    ASSERT_NE(tile, nullptr);
    h.tap(tile);
}

void RaceSceneTest::tapTiles(const std::vector<std::string>& letters)
{
    for (const std::string& letter : letters) {
        SCOPED_TRACE("tile " + letter);
        tapTile(tileWith(letter));
    }
}

std::vector<std::string> RaceSceneTest::toasts() const
{
    return h.toasts();
}

std::vector<std::string> RaceSceneTest::effects() const
{
    return h.effectPaths();
}

void RaceSceneTest::clearSounds()
{
    if (engine::RecordingAudioBackend* recording = engine::AudioEngine::getInstance().recording())
        recording->clear();
}

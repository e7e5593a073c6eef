// Two figures of the multiplayer race, each in one run on the headless
// engine with the real renderer:
//
// - How soon a question's announcement reaches the screen: a peer of our
//   own sends "N" over a real Socket.IO connection; we count the frames from
//   asking for it (the round trip included) and from the frame that delivered
//   it until the revealed answer is drawn (the aim is 1: drawn by that same
//   frame), and from the reveal until the next question is drawn (the reveal
//   lasts 1.7 s by design: about 102 frames at 60 per second).
// - What a frame of a busy race costs: sixteen tiles being tapped, wrong
//   words judged and chat lines arriving several times a second, against an
//   idle frame of the same screen, both as engine-thread CPU time per frame.
//
// Frames run as the game runs them: `Director::mainLoop(1/60)`, then the
// frame is rendered when something visible changed, then a short real pause.
#include "support/SceneHarness.h"
#include "support/TestProcess.h"

#include "multi/KDSocketIO.h"
#include "multi/KDSocketIODelegate.h"
#include "multi/MultiGameScene.h"
#include "net/MemberInfo.h"
#include "net/MultiGameInfo.h"
#include "net/MultiGameInfoItem.h"
#include "net/StageInfo.h"
#include "net/StageInfoItem.h"

#include "engine/base/TaskQueue.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr auto kPausePerFrame = 1ms;
const char* const kMe = "나";

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The race screen, its connection to the push peer and the renderer.
class RaceBench : public KDSocketIODelegate {
public:
    bool start()
    {
        if (!m_peer.started())
            return false;
        const auto listening = m_peer.waitForLine("listening ", 20s);
        if (!listening)
            return false;
        fillStores();
        const std::string address = "http://127.0.0.1:" + listening->substr(10);
        KDSocketIO::setServerAddresses(address, address);
        KDSocketIO* io = KDSocketIO::getInstance();
        io->setDelegate(this);
        io->connect();
        for (int i = 0; i < 5000 && !m_connected; ++i) {
            engine::engineThreadQueue().runPending();
            std::this_thread::sleep_for(1ms);
        }
        if (!m_connected)
            return false;
        io->setIsConnect(true);
        engine::Director::getInstance().runWithScene(MultiGameScene::createScene());
        frame();
        return race() != nullptr;
    }

    ~RaceBench() override
    {
        KDSocketIO::releaseInstance();
        m_peer.stop();
        for (int i = 0; i < 200; ++i) {
            engine::engineThreadQueue().runPending();
            std::this_thread::sleep_for(1ms);
        }
        KDSocketIO::setServerAddresses(KDSocketIO::kDefaultAddressA, KDSocketIO::kDefaultAddressB);
    }

    MultiGameScene* race() const { return m_harness.layer<MultiGameScene>(MultiGameScene::kTag); }

    // One frame; true when it drew.
    bool frame()
    {
        ++m_frames;
        engine::Director& director = engine::Director::getInstance();
        director.mainLoop(SceneHarness::kFrame);
        if (director.getVisualChangeCount() != m_drawnChanges) {
            m_drawnChanges = director.getVisualChangeCount();
            m_renderer.invalidate();
        }
        const bool drew = m_renderer.renderFrame([&director](engine::Canvas& canvas) {
            canvas.clear(engine::Color4B(0, 0, 0, 255));
            director.drawScene(canvas);
        });
        std::this_thread::sleep_for(kPausePerFrame);
        return drew;
    }

    void push(const std::string& event, const Json::Value& data)
    {
        Json::Value request;
        request["event"] = event;
        request["data"] = data;
        KDSocketIO::getInstance()->emit("push", KDSocketIO::payloadText(request));
    }

    void tap(const engine::Node* node) { m_harness.tap(node); }

    void deliverChat(int n)
    {
        KDSocketIO::getInstance()->fireEventToScript(nullptr, "gC", "\"가람 : 채팅 " + std::to_string(n) + "\"");
    }

    // The connection's callbacks go on to the race once it has entered.
    void onKDSocketI_Connect(engine::SIOClient*) override {}
    void onKDSocketI_Message(engine::SIOClient*, const std::string&) override {}
    void onKDSocketI_Close(engine::SIOClient*) override {}
    void onKDSocketI_Error(engine::SIOClient*, const std::string&) override {}
    void onKDSocketI_fireEventToScript(engine::SIOClient* client, const std::string& name,
                                       const std::string& data) override
    {
        if (name == "connect")
            m_connected = true;
        if (name == "N")
            announcedInFrame = m_frames;
        if (m_race)
            m_race->onKDSocketI_fireEventToScript(client, name, data);
    }

    // Puts this object between the connection and the race, to see when "N" is delivered.
    void watchRace()
    {
        m_race = race();
        KDSocketIO::getInstance()->setDelegate(this);
    }

    // The number of the frame that delivered the last "N".
    uint64_t announcedInFrame = 0;
    uint64_t framesRun() const { return m_frames; }

private:
    static void fillStores()
    {
        MemberInfo::NickName = kMe;
        MemberInfo::Coin = 100;
        MemberInfo::IsHomeServerON = 0;
        StageInfo::reSet();
        const std::vector<std::string> answers{"호랑이", "코끼리", "원숭이", "고양이", "강아지"};
        StageInfoItem* item = StageInfoItem::create();
        item->Subject = "동물";
        for (const std::string& answer : answers) {
            item->AnswerList.push_back(answer);
            item->ExampleList.push_back("ㅎㄹㅇ");
            std::string tiles = answer.substr(0, 3) + "," + answer.substr(3, 3) + "," + answer.substr(6, 3);
            for (const char* filler : {"가", "나", "다", "라", "마", "바", "사", "아", "자", "차", "카", "타", "파"})
                tiles += std::string(",") + filler;
            item->MultiexList.push_back(tiles);
        }
        StageInfo::stageInfoList.pushBack(item);
        MultiGameInfo::Reset();
        for (const char* name : {kMe, "가람", "나래", "다온"}) {
            MultiGameInfoItem* player = MultiGameInfoItem::create();
            player->Name = name;
            MultiGameInfo::PlayerList.insert(name, player);
            MultiGameInfo::PlayerListVector.pushBack(player);
        }
    }

    SceneHarness m_harness;
    engine::Renderer m_renderer;
    uint64_t m_drawnChanges = UINT64_MAX;
    bool m_connected = false;
    uint64_t m_frames = 0;
    MultiGameScene* m_race = nullptr; // not owned; the running race once watched
    TestProcess m_peer{{"node", std::string(BL_MULTI_PEERS_DIR) + "/push_peer.mjs"}};
};

void BM_AnnouncementToScreen(benchmark::State& state)
{
    RaceBench bench;
    if (!bench.start()) {
        state.SkipWithError("the race or its peer did not start");
        return;
    }
    bench.watchRace();
    int worstToReveal = 0;
    int worstArrivalToReveal = 0;
    int worstRevealToNext = 0;
    int question = 1;
    for (auto _ : state) {
        MultiGameScene* race = bench.race();
        const std::string answer = race->getAnswer();
        Json::Value won;
        won["s"] = question + 1;
        won["q1"] = 0;
        won["q2"] = question % 5;
        won["n"] = "가람";
        bench.push("N", won);

        int frames = 0;
        bool revealed = false;
        while (!revealed && frames < 600) {
            const bool drew = bench.frame();
            ++frames;
            revealed = drew && race->isQuestionClosed();
        }
        int afterReveal = 0;
        bool next = false;
        while (!next && afterReveal < 600) {
            const bool drew = bench.frame();
            ++afterReveal;
            next = drew && !race->isQuestionClosed();
        }
        if (!revealed || !next) {
            state.SkipWithError("the announcement never reached the screen");
            return;
        }
        worstToReveal = std::max(worstToReveal, frames);
        // 1: drawn by the frame that delivered it.
        const uint64_t revealFrame = bench.framesRun() - static_cast<uint64_t>(afterReveal);
        worstArrivalToReveal =
            std::max(worstArrivalToReveal, static_cast<int>(revealFrame - bench.announcedInFrame + 1));
        worstRevealToNext = std::max(worstRevealToNext, afterReveal);
        ++question;
        if (question > 18)
            question = 1;
    }
    state.counters["push_to_reveal_drawn_frames"] = worstToReveal;
    state.counters["arrival_to_reveal_drawn_frames"] = worstArrivalToReveal;
    state.counters["reveal_to_next_question_drawn_frames"] = worstRevealToNext;
}

void BM_BusyRaceFrameCostToIdle(benchmark::State& state)
{
    RaceBench bench;
    if (!bench.start()) {
        state.SkipWithError("the race or its peer did not start");
        return;
    }
    constexpr int kFrames = 600;
    double idle = 0;
    double busy = 0;
    int chat = 0;
    for (auto _ : state) {
        // Idle: the screen up, nothing happening.
        double began = threadCpuSeconds();
        for (int i = 0; i < kFrames; ++i)
            bench.frame();
        idle += threadCpuSeconds() - began;

        // Busy: a chat line every 6 frames (10 a second) and a tile tapped
        // every 5 frames, which fills the row and gets it judged wrong again
        // and again.
        MultiGameScene* race = bench.race();
        began = threadCpuSeconds();
        for (int i = 0; i < kFrames; ++i) {
            if (i % 6 == 0)
                bench.deliverChat(++chat);
            if (i % 5 == 0) {
                const auto& tiles = race->getTileButtons();
                engine::MenuItemImage* tile = tiles[static_cast<size_t>(3 + (i / 5) % 13)];
                if (race->getTileMenu()->isEnabled())
                    bench.tap(tile);
            }
            bench.frame();
        }
        busy += threadCpuSeconds() - began;
    }
    const double frames = static_cast<double>(state.iterations()) * kFrames;
    state.counters["idle_frame_us"] = idle / frames * 1e6;
    state.counters["busy_frame_us"] = busy / frames * 1e6;
    state.counters["busy_to_idle_ratio"] = idle > 0 ? busy / idle : 0;
}

} // namespace

BENCHMARK(BM_AnnouncementToScreen)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusyRaceFrameCostToIdle)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

#pragma once

#include "multi/KDSocketIO.h"
#include "multi/KDSocketIODelegate.h"
#include "multi/MultiGameScene.h"
#include "support/SceneHarness.h"
#include "support/TestProcess.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

// The race scene over a real realtime connection: `KDSocketIO` connected to
// a socket.io peer of our own that answers every event it receives with
// "seen" {"event", "args"}. Incoming events are handed to the race the way
// the platform client does (through `KDSocketIO`), so the virtual clock only
// moves when a test steps it; what the race sends is read back from the
// peer's answers.
//
// The state the waiting room leaves behind is set up here: a catalogue of
// three records with sixteen tiles per question, the player map of a match
// of four (this player is "나"), and the connection marked connected.
class RaceSceneTest : public ::testing::Test {
protected:
    static constexpr const char* kMe = "나";

    RaceSceneTest();
    ~RaceSceneTest() override;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The catalogue: record r (0-based) has the subject "주제r" and the
    // questions below; their tiles hold the answer's letters and fillers.
    static void fillCatalogue();
    // A match of these players, in the order of the match-found message.
    static void enterPlayers(const std::vector<std::string>& names);

    // Runs a new race scene (in place of the running one) and steps until it has entered.
    MultiGameScene* startRace();
    MultiGameScene* race() const { return h.layer<MultiGameScene>(MultiGameScene::kTag); }

    // An event from the server, as the platform client delivers it.
    void deliver(const std::string& eventName, const std::string& data);
    // The JSON text of an "N" announcement.
    static std::string won(int nextStage, int q1, int q2, const std::string& winner);

    // The events the race sent since the last call, each as "name payload".
    // A marker event sent after them makes sure nothing else is still on its way.
    std::vector<std::string> sent();

    // The grid tile showing `text` (the first one when several do), or null.
    engine::MenuItemImage* tileWith(const std::string& text) const;
    // Taps, through the touch route, the tiles that spell `letters` in order.
    void tapTiles(const std::vector<std::string>& letters);
    void tapTile(engine::MenuItemImage* tile);
    std::vector<std::string> toasts() const;
    std::vector<std::string> effects() const;
    void clearSounds();

    SceneHarness h;

private:
    class Relay;
    std::unique_ptr<Relay> m_relay;
    std::vector<std::string> m_seen;
    int m_markers = 0;

    static std::unique_ptr<TestProcess> s_peer;
    static std::string s_peerAddress;
};

// The questions of the fixture catalogue, by record and index.
struct RaceQuestion {
    std::string answer;
    std::string example;
    std::string tiles; // the catalogue's comma-separated entry
};
const RaceQuestion& raceQuestion(int record, int index);

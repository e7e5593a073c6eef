#pragma once

#include "support/TestProcess.h"

#include <json/json.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class SceneHarness;

// The scripted realtime server of the waiting-room tests (peers/room_peer.mjs):
// it shows every event the game sends and sends what the test tells it to.
class RoomPeer {
public:
    RoomPeer();

    int port() const { return m_port; }
    // "http://127.0.0.1:PORT", for KDSocketIO's address A.
    std::string address() const;

    // Sends the event to every connected client; `arg` null sends none.
    void emit(const std::string& eventName, const Json::Value& arg = Json::Value());
    // Closes every client's connection from the server's side.
    void closeAll();

    // Runs the harness's frames, each with a short real pause so that the
    // network thread keeps up, until the game sent `eventName`; its argument.
    std::optional<Json::Value> waitForEvent(SceneHarness& h, const std::string& eventName,
                                            std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Runs frames for a short real while and returns what arrived meanwhile.
    std::vector<Json::Value> collect(SceneHarness& h, std::chrono::milliseconds duration);
    bool waitForConnection(SceneHarness& h, std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    // Reads what is already there without waiting.
    void drain();

    TestProcess m_process;
    int m_port = 0;
    std::vector<Json::Value> m_pending; // lines read but not yet asked for
};

// Runs frames (with short real pauses) until `done` holds; returns done().
bool runUntil(SceneHarness& h, const std::function<bool()>& done,
              std::chrono::milliseconds timeout = std::chrono::seconds(5));

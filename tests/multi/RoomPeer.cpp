/*
 * Starts a Node script as a child process and talks to it in lines of text. drain() parses the
 * lines that are ready into m_pending, which the waiting methods share and consume from the front.
 * They wait through runUntil(), which runs harness frames between checks, so the game keeps going
 * while the test waits.
 */
#include "multi/RoomPeer.h"

#include "support/SceneHarness.h"

#include <thread>

namespace {

std::vector<std::string> peerCommand()
{
    return {"node", std::string(BL_MULTI_PEERS_DIR) + "/room_peer.mjs"};
}

} // namespace

RoomPeer::RoomPeer()
    : m_process(peerCommand())
{
    // The port follows the ten characters of "listening ": "listening 43117" gives 43117. If no
    // such line comes within 20 seconds, m_port stays 0.
    if (auto line = m_process.waitForLine("listening ", std::chrono::seconds(20)))
        m_port = std::stoi(line->substr(10));
}

std::string RoomPeer::address() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void RoomPeer::emit(const std::string& eventName, const Json::Value& arg)
{
    Json::Value command;
    command["emit"] = eventName;
    if (!arg.isNull())
        command["arg"] = arg;
    Json::StreamWriterBuilder builder;
    // Keeps the JSON on one line; the writer's default indentation would spread it over several.
    builder["indentation"] = "";
    m_process.writeLine(Json::writeString(builder, command));
}

void RoomPeer::closeAll()
{
    m_process.writeLine("{\"close\":true}");
}

void RoomPeer::drain()
{
    while (auto line = m_process.readLine(std::chrono::milliseconds(0))) {
        Json::Value value;
        Json::CharReaderBuilder builder;
        std::string errors;
        std::istringstream stream(*line);
        if (Json::parseFromStream(builder, stream, &value, &errors))
            m_pending.push_back(value);
    }
}

std::optional<Json::Value> RoomPeer::waitForEvent(SceneHarness& h, const std::string& eventName,
                                                  std::chrono::milliseconds timeout)
{
    std::optional<Json::Value> found;
    runUntil(
        h,
        [&] {
        drain();
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if ((*it)["got"].asString() == eventName) {
                found = (*it)["arg"];
                // Drops the match and everything before it: with a, b, c pending, waiting for b
                // leaves c. Events must therefore be awaited in the order they arrive.
                m_pending.erase(m_pending.begin(), it + 1);
                return true;
            }
        }
        return false;
        },
        timeout);
    return found;
}

std::vector<Json::Value> RoomPeer::collect(SceneHarness& h, std::chrono::milliseconds duration)
{
    runUntil(
        h, [] { return false; }, duration);
    // Lines left over from earlier waits are still in m_pending and are returned too, ahead of the
    // new ones.
    drain();
    std::vector<Json::Value> got;
    for (const Json::Value& line : m_pending)
        if (line.isMember("got"))
            got.push_back(line);
    m_pending.clear();
    return got;
}

bool RoomPeer::waitForConnection(SceneHarness& h, std::chrono::milliseconds timeout)
{
    return runUntil(
        h,
        [&] {
        drain();
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (it->isMember("connected")) {
                m_pending.erase(m_pending.begin(), it + 1);
                return true;
            }
        }
        return false;
        },
        timeout);
}

bool runUntil(SceneHarness& h, const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Checked before the deadline, so the last frame's effect still counts and a zero timeout
        // tries once.
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        h.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

// A loopback WebSocket server for one client, playing what a socket.io
// server never would. It reads the upgrade request, answers it (properly
// unless told otherwise), plays a script of raw bytes and waits, and writes
// down every frame the client sends as one log line: "text 40", "pong ab",
// "close 1000 reason" ("close" alone when the payload is empty), with
// "unmasked " in front of a frame the client forgot to mask; "end" when the
// client shut its side. Marks from the script go into the same log, so a
// test sees what the client did before and after each of the server's moves.
class ScriptedWebSocketServer {
public:
    struct Step {
        enum class Kind { Send, AwaitFrame, Linger, Stall, Mark, Shut };
        Kind kind;
        std::string text; // Send: the bytes; AwaitFrame: the log line; Mark: the mark

        static Step send(std::string bytes) { return {Kind::Send, std::move(bytes)}; }
        // Waits until the client sent a frame logged as `line` (5 s at most).
        static Step await(std::string line) { return {Kind::AwaitFrame, std::move(line)}; }
        // Keeps reading for a moment: the client's end would show before
        // whatever comes next.
        static Step linger() { return {Kind::Linger, {}}; }
        // Reads nothing for a while (half a second), so what the client
        // writes meanwhile fills the socket.
        static Step stall() { return {Kind::Stall, {}}; }
        static Step mark(std::string mark) { return {Kind::Mark, "mark " + std::move(mark)}; }
        // Closes the TCP connection without a word.
        static Step shut() { return {Kind::Shut, {}}; }
    };
    // Builds the upgrade response from the request's Sec-WebSocket-Key.
    using Responder = std::function<std::string(const std::string& key)>;

    ScriptedWebSocketServer(std::vector<Step> script, Responder responder = properUpgrade);
    ~ScriptedWebSocketServer();

    int port() const { return m_port; }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::vector<std::string> log() const;
    // Blocks until the client shut its side (or the time is up).
    bool waitForEnd(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // The accept value for a key: base64 of the SHA-1 of key + the RFC's GUID.
    static std::string acceptFor(const std::string& key);
    static std::string switchingProtocols(const std::string& accept);
    static std::string properUpgrade(const std::string& key) { return switchingProtocols(acceptFor(key)); }

    // An unmasked frame with the shortest length form. `firstByte` carries
    // FIN, the reserved bits and the opcode; `maskBit` makes a frame no
    // server may send.
    static std::string frame(uint8_t firstByte, const std::string& payload, bool maskBit = false);
    static std::string text(const std::string& payload) { return frame(0x81, payload); }
    static std::string close(uint16_t code, const std::string& reason = {});
    // The Engine.IO open and the namespace's connect, then "40" answered.
    static std::vector<Step> openSession();
    static std::string openPacketFrame();

private:
    void run();
    // Reads the request up to its blank line and picks out the key.
    bool readUpgrade(std::string& key);
    // Reads what has arrived, for up to `wait`. False once the client ended.
    bool readSome(std::chrono::milliseconds wait);
    void parseFrames();
    void appendLog(std::string line);

    int m_listenFd = -1;
    int m_fd = -1;
    int m_port = 0;
    std::vector<Step> m_script;
    Responder m_responder;
    std::string m_received; // after the upgrade request, not yet parsed
    bool m_ended = false;   // network thread only

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_log;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace nettest

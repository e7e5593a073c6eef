/*
 * Runs a real TCP listener on the loopback interface and serves one client from a thread of its
 * own. That thread accepts, reads the HTTP upgrade, sends whatever the responder returns, then
 * plays the script step by step, while arriving bytes are cut into frames and logged. The test's
 * thread and the server's thread share m_log and m_stopping, both guarded by m_mutex, and
 * m_changed announces each new log line. The other members belong to the server's thread until the
 * destructor has joined it.
 */
#include "ScriptedWebSocketServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

namespace nettest {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kSlice = 20ms; // how often a wait looks at m_stopping
// Bounds two waits: the one for the complete upgrade request and the one of an AwaitFrame step.
constexpr auto kAwaitLimit = 5s;
constexpr auto kLinger = 100ms;
constexpr auto kStall = 500ms;

// `bits` must be 1 to 31: a shift by 32, which 0 would cause on the right side, is undefined. The
// callers here use 1, 5 and 30.
uint32_t rotl(uint32_t value, int bits)
{
    return (value << bits) | (value >> (32 - bits));
}

// SHA-1 (FIPS 180-4), small and slow: the handshake hashes 60 bytes.
std::array<uint8_t, 20> sha1(std::string message)
{
    uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    // Taken before the padding grows the message, since the trailer must hold the length of the
    // original text.
    const uint64_t bitLength = static_cast<uint64_t>(message.size()) * 8;
    message.push_back(static_cast<char>(0x80));
    // Leaves room for the 8 length bytes at the end of a block. A 60 byte message is 61 bytes
    // after the 0x80, is filled up to 120 (120 % 64 = 56), and ends at 128, two blocks.
    while (message.size() % 64 != 56)
        message.push_back('\0');
    for (int shift = 56; shift >= 0; shift -= 8)
        message.push_back(static_cast<char>((bitLength >> shift) & 0xFF));

    for (size_t block = 0; block < message.size(); block += 64) {
        uint32_t w[80];
        for (int i = 0; i < 16; ++i) {
            w[i] = 0;
            // Words are big-endian. The cast matters where char is signed: a byte of 0x80 or more
            // would otherwise be sign-extended and overwrite the bytes already shifted in.
            for (int j = 0; j < 4; ++j)
                w[i] = (w[i] << 8) | static_cast<uint8_t>(message[block + 4 * i + j]);
        }
        for (int i = 16; i < 80; ++i)
            w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            uint32_t f, k;
            if (i < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1;
            } else if (i < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDC;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6;
            }
            const uint32_t next = rotl(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = rotl(b, 30);
            b = a;
            a = next;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    std::array<uint8_t, 20> digest{};
    // Writes each word with its high byte first: digest[5] is h[1] >> 16.
    for (int i = 0; i < 20; ++i)
        digest[i] = static_cast<uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
}

std::string base64(const uint8_t* bytes, size_t size)
{
    static const char* const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < size; i += 3) {
        // Three bytes make one 24-bit group and four characters; bytes past the end count as zero
        // and their characters become '='. A 20 byte digest ends with a group of two bytes (i =
        // 18), so it gives 28 characters with one '=' at the end.
        uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
        if (i + 1 < size)
            group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < size)
            group |= bytes[i + 2];
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        out += i + 1 < size ? alphabet[(group >> 6) & 63] : '=';
        out += i + 2 < size ? alphabet[group & 63] : '=';
    }
    return out;
}

// Loops because send() may take just part of the bytes. MSG_NOSIGNAL turns a write to a closed
// connection into an error; without it SIGPIPE would end the whole test process. run() goes on
// with its script whatever this returns.
bool sendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// The result is what AwaitFrame steps and tests compare as a whole, so a change of wording here
// breaks them. A text frame without FIN reads "fragment text ab"; a continuation has opcode 0 and
// is logged as "opcode 0", without its payload. The reserved bits do not show.
std::string frameLine(uint8_t first, bool masked, const std::string& payload)
{
    std::string line = masked ? "" : "unmasked ";
    if ((first & 0x80) == 0)
        line += "fragment ";
    switch (first & 0x0F) {
    case 0x1:
        return line + "text " + payload;
    case 0x2:
        return line + "binary " + payload;
    case 0x8:
        line += "close";
        if (payload.size() >= 2) {
            // Big-endian, so the bytes 0x03 0xE8 give 1000. Without the casts a signed 0xE8 would
            // turn the result negative.
            const int code = (static_cast<uint8_t>(payload[0]) << 8) | static_cast<uint8_t>(payload[1]);
            line += " " + std::to_string(code);
            if (payload.size() > 2)
                line += " " + payload.substr(2);
        } else if (!payload.empty()) {
            line += " (one byte)";
        }
        return line;
    case 0x9:
        return line + "ping " + payload;
    case 0xA:
        return line + "pong " + payload;
    default:
        return line + "opcode " + std::to_string(first & 0x0F);
    }
}

} // namespace

// Port 0 lets the kernel pick a free port, which getsockname() reads back, so servers can run side
// by side. The socket listens before the thread starts: once the constructor returns, a client can
// connect even if run() has not reached its first poll.
ScriptedWebSocketServer::ScriptedWebSocketServer(std::vector<Step> script, Responder responder)
    : m_script(std::move(script))
    , m_responder(std::move(responder))
{
    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listenFd, 4);
    socklen_t length = sizeof address;
    getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

// The flag is set under the lock, but the lock is released before the join, because the thread
// needs it to read the flag. The descriptors are closed after the join, when nothing can still be
// polling them. How long the join takes depends on the wait the thread is in.
ScriptedWebSocketServer::~ScriptedWebSocketServer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
    ::close(m_listenFd);
}

std::vector<std::string> ScriptedWebSocketServer::log() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

bool ScriptedWebSocketServer::waitForEnd(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // True while "end" is the newest line, not merely somewhere in the log. Testing the log itself
    // also covers an end that came before this call.
    return m_changed.wait_for(lock, timeout, [&] { return !m_log.empty() && m_log.back() == "end"; });
}

std::string ScriptedWebSocketServer::acceptFor(const std::string& key)
{
    // The key goes in as the text of the header, not base64-decoded: a usual key of 24 characters
    // plus the 36 of the GUID makes the 60 bytes hashed.
    const auto digest = sha1(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11");
    return base64(digest.data(), digest.size());
}

std::string ScriptedWebSocketServer::switchingProtocols(const std::string& accept)
{
    // `accept` is inserted unchecked, so a responder can answer with a wrong value on purpose. The
    // empty line at the end matters: frames may follow directly behind it.
    return "HTTP/1.1 101 Switching Protocols\r\n"
           "Upgrade: websocket\r\n"
           "Connection: Upgrade\r\n"
           "Sec-WebSocket-Accept: "
        + accept + "\r\n\r\n";
}

std::string ScriptedWebSocketServer::frame(uint8_t firstByte, const std::string& payload, bool maskBit)
{
    std::string out(1, static_cast<char>(firstByte));
    const uint8_t mask = maskBit ? 0x80 : 0;
    const size_t size = payload.size();
    // Sizes up to 125 fit the second byte, up to 65535 take two more bytes, larger ones eight,
    // high byte first. So 5 bytes give 0x05, and 200 bytes give 126, 0x00, 0xC8.
    if (size < 126) {
        out += static_cast<char>(mask | size);
    } else if (size <= 0xFFFF) {
        out += static_cast<char>(mask | 126);
        out += static_cast<char>(size >> 8);
        out += static_cast<char>(size & 0xFF);
    } else {
        out += static_cast<char>(mask | 127);
        for (int shift = 56; shift >= 0; shift -= 8)
            out += static_cast<char>((static_cast<uint64_t>(size) >> shift) & 0xFF);
    }
    // A zero mask leaves the payload as it is.
    if (maskBit)
        out.append(4, '\0');
    return out + payload;
}

// The code goes first, high byte first: 1000 becomes 0x03 0xE8. The reason's length is not
// limited, so one above 123 bytes yields a close frame with an extended length.
std::string ScriptedWebSocketServer::close(uint16_t code, const std::string& reason)
{
    std::string payload;
    payload += static_cast<char>(code >> 8);
    payload += static_cast<char>(code & 0xFF);
    return frame(0x88, payload + reason);
}

std::string ScriptedWebSocketServer::openPacketFrame()
{
    // The server sends no pings unless the script does; with these times a client that waits
    // pingInterval + pingTimeout gives up after 45 s.
    return text(R"(0{"sid":"scripted","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})");
}

std::vector<ScriptedWebSocketServer::Step> ScriptedWebSocketServer::openSession()
{
    // The middle step holds back the answer until the client has asked for the namespace. If the
    // request does not come, the answer still goes out once the wait is over.
    return {Step::send(openPacketFrame()), Step::await("text 40"), Step::send(text(R"(40{"sid":"ns"})"))};
}

void ScriptedWebSocketServer::appendLog(std::string line)
{
    {
        std::lock_guard lock(m_mutex);
        m_log.push_back(std::move(line));
    }
    // Notifies after the lock is released, so a woken waiter does not run straight into a held
    // mutex.
    m_changed.notify_all();
}

// True means "keep going", not "something was read": a poll that times out gives true as well. The
// callers' loops therefore need a deadline or the stop flag of their own.
bool ScriptedWebSocketServer::readSome(std::chrono::milliseconds wait)
{
    // Keeps "end" from being logged again when later steps go on reading.
    if (m_ended)
        return false;
    pollfd entry{m_fd, POLLIN, 0};
    if (poll(&entry, 1, static_cast<int>(wait.count())) <= 0)
        return true;
    char buffer[16 * 1024];
    const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
    // A reset connection is logged as "end" just like an orderly shutdown.
    if (n <= 0) {
        m_ended = true;
        appendLog("end");
        return false;
    }
    m_received.append(buffer, static_cast<size_t>(n));
    parseFrames();
    return true;
}

// Takes every complete frame off the front of m_received and leaves a partial one for the next
// call, since TCP may split or join frames anywhere. Each return below happens before anything is
// erased.
void ScriptedWebSocketServer::parseFrames()
{
    for (;;) {
        if (m_received.size() < 2)
            return;
        const auto first = static_cast<uint8_t>(m_received[0]);
        const auto second = static_cast<uint8_t>(m_received[1]);
        const bool masked = (second & 0x80) != 0;
        size_t header = 2;
        uint64_t length = second & 0x7F;
        // 126 and 127 are not lengths but say that 2 or 8 length bytes follow; those must have
        // arrived before they can be read.
        const size_t extra = length == 126 ? 2 : length == 127 ? 8 : 0;
        if (m_received.size() < header + extra)
            return;
        if (extra) {
            length = 0;
            for (size_t i = 0; i < extra; ++i)
                length = (length << 8) | static_cast<uint8_t>(m_received[header + i]);
            header += extra;
        }
        const size_t maskStart = header;
        if (masked)
            header += 4;
        if (m_received.size() < header + length)
            return;
        std::string payload = m_received.substr(header, static_cast<size_t>(length));
        if (masked)
            for (size_t i = 0; i < payload.size(); ++i)
                payload[i] = static_cast<char>(payload[i] ^ m_received[maskStart + (i & 3)]);
        // Comes after the unmasking, which still reads the mask from m_received.
        m_received.erase(0, header + static_cast<size_t>(length));
        appendLog(frameLine(first, masked, payload));
    }
}

// Until the upgrade is read, bytes are the request's, not frames.
bool ScriptedWebSocketServer::readUpgrade(std::string& key)
{
    char buffer[4096];
    const auto deadline = Clock::now() + kAwaitLimit;
    // Searches the whole buffer each time, because the blank line may be split between two reads.
    while (m_received.find("\r\n\r\n") == std::string::npos) {
        if (Clock::now() >= deadline)
            return false;
        pollfd entry{m_fd, POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(kSlice.count())) <= 0)
            continue;
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        m_received.append(buffer, static_cast<size_t>(n));
    }
    const size_t end = m_received.find("\r\n\r\n");
    // Keeps the line break of the last header, so the find() in the loop below succeeds for every
    // line. What lies behind the blank line stays in m_received for parseFrames().
    const std::string request = m_received.substr(0, end + 2);
    m_received.erase(0, end + 4);
    const std::string name = "Sec-WebSocket-Key:";
    for (size_t at = 0; at < request.size();) {
        const size_t lineEnd = request.find("\r\n", at);
        const std::string line = request.substr(at, lineEnd - at);
        at = lineEnd + 2;
        // Header names ignore case. Without such a header `key` stays empty and the responder is
        // still called; if the header is repeated, the last one counts.
        if (strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
            key = line.substr(name.size());
            key.erase(0, key.find_first_not_of(' '));
        }
    }
    return true;
}

void ScriptedWebSocketServer::run()
{
    // Accept, with an eye on the destructor.
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
        }
        pollfd entry{m_listenFd, POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(kSlice.count())) > 0) {
            // A failed accept leaves m_fd negative and the loop tries again, so past this loop
            // m_fd is a valid descriptor.
            m_fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (m_fd >= 0)
                break;
        }
    }
    std::string key;
    if (!readUpgrade(key))
        return;
    sendAll(m_fd, m_responder(key));
    parseFrames(); // the client may have framed something right behind its request

    auto stopping = [&] {
        std::lock_guard lock(m_mutex);
        return m_stopping;
    };
    for (const Step& step : m_script) {
        switch (step.kind) {
        case Step::Kind::Send:
            sendAll(m_fd, step.text);
            break;
        case Step::Kind::AwaitFrame: {
            const auto deadline = Clock::now() + kAwaitLimit;
            // Searches the whole log, so a frame that came before this step counts too, and
            // awaiting the same line twice is met by a single frame.
            auto seen = [&] {
                std::lock_guard lock(m_mutex);
                for (const auto& line : m_log)
                    if (line == step.text)
                        return true;
                return false;
            };
            // Checks the log before reading, so an expected frame that is already there costs no
            // wait. Running out of time is no failure: the script moves on, and the log shows what
            // was missing.
            while (!seen() && Clock::now() < deadline && !stopping() && readSome(kSlice)) {}
            break;
        }
        case Step::Kind::Linger: {
            const auto deadline = Clock::now() + kLinger;
            while (Clock::now() < deadline && readSome(kSlice)) {}
            break;
        }
        case Step::Kind::Stall: {
            const auto deadline = Clock::now() + kStall;
            while (Clock::now() < deadline && !stopping())
                std::this_thread::sleep_for(kSlice);
            break;
        }
        case Step::Kind::Mark:
            appendLog(step.text);
            break;
        case Step::Kind::Shut:
            // Shuts the connection down but leaves the descriptor to the destructor, which closes
            // it. The remaining steps are dropped, and no more reading means no "end" line from
            // here on.
            shutdown(m_fd, SHUT_RDWR);
            return;
        }
        if (stopping())
            return;
    }
    // With the script done, goes on logging frames until the client leaves; waitForEnd() depends
    // on this loop to see the end.
    while (!stopping() && readSome(kSlice)) {}
}

} // namespace nettest

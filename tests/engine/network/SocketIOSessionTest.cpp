// Our Socket.IO client against a scripted WebSocket server: what a
// socket.io server never sends, down to the bytes.
#include "support/Pump.h"
#include "RecordingSIODelegate.h"
#include "ScriptedWebSocketServer.h"

#include "engine/network/SocketIO.h"

#include <gtest/gtest.h>

using engine::SIOClient;
using engine::SocketIO;
using nettest::pumpFor;
using nettest::pumpUntil;
using nettest::RecordingSIODelegate;
using Server = nettest::ScriptedWebSocketServer;
using Step = Server::Step;
using Lines = std::vector<std::string>;

namespace {

using namespace std::chrono_literals;

const std::string kConnected[] = {"connect", "event connect "};

std::vector<Step> afterOpen(std::vector<Step> steps)
{
    auto script = Server::openSession();
    script.insert(script.end(), steps.begin(), steps.end());
    return script;
}

Lines connectedThen(Lines more)
{
    Lines lines(std::begin(kConnected), std::end(kConnected));
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// Connects, plays the server's script and waits until the client's part
// ended on both sides: the delegate heard the end, the server saw the
// socket go. A moment more shows that nothing follows.
struct ScriptedRun {
    ScriptedRun(std::vector<Step> script, Server::Responder responder = Server::properUpgrade)
        : server(std::move(script), std::move(responder))
        , client(SocketIO::connect(server.address(), delegate))
    {
    }
    ~ScriptedRun() { client->release(); }

    void untilEnded()
    {
        ASSERT_TRUE(pumpUntil([&] { return delegate.ended(); }, 5s));
        EXPECT_TRUE(server.waitForEnd()) << "the client left its socket open";
        pumpFor(30ms);
    }

    RecordingSIODelegate delegate;
    Server server;
    SIOClient* client;
};

} // namespace

TEST(ScriptedWebSocketServer, AcceptValueIsTheRfcExample)
{
    EXPECT_EQ(Server::acceptFor("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST(SocketIOSession, PingsAreAnsweredWithTheirPayloadAndTheSessionGoesOn)
{
    const std::string longest(125, 'p');
    ScriptedRun run(afterOpen({
        Step::send(Server::frame(0x89, "")),
        Step::send(Server::frame(0x89, "하트") + Server::frame(0x89, longest)),
        Step::await("pong " + longest),
        Step::send(Server::text(R"(42["after",{"n":1}])")),
    }));
    ASSERT_TRUE(pumpUntil([&] { return run.delegate.lines.size() >= 3; }));
    EXPECT_EQ(run.delegate.lines, connectedThen({R"(event after {"n":1})"}));
    EXPECT_TRUE(run.client->isConnected());
    EXPECT_EQ(run.server.log(), (Lines{"text 40", "pong ", "pong 하트", "pong " + longest}));
}

TEST(SocketIOSession, ACloseFromTheServerIsEchoedThenTheSocketShut)
{
    struct Case {
        const char* name;
        std::string closeFrame;
        std::string echoed;
    };
    const std::vector<Case> cases = {
        {"code and reason", Server::close(1001, "going away"), "close 1001"},
        {"code only", Server::close(4000), "close 4000"},
        {"empty", Server::frame(0x88, ""), "close"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An event behind the close in the same packet is not for us any more.
        ScriptedRun run(afterOpen({Step::send(c.closeFrame + Server::text(R"(42["late","x"])"))}));
        run.untilEnded();
        EXPECT_EQ(run.delegate.lines, connectedThen({"close"}));
        EXPECT_FALSE(run.client->isConnected());
        EXPECT_EQ(run.server.log(), (Lines{"text 40", c.echoed, "end"}));
    }
}

TEST(SocketIOSession, AServerThatHangsUpAfterItsCloseStillGivesOneClose)
{
    ScriptedRun run(afterOpen({Step::send(Server::close(1000)), Step::await("close 1000"), Step::shut()}));
    ASSERT_TRUE(pumpUntil([&] { return run.delegate.ended(); }));
    pumpFor(50ms);
    EXPECT_EQ(run.delegate.lines, connectedThen({"close"}));
}

TEST(SocketIOSession, FramingErrorsEndTheConnectionWithOneError)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;
    };
    const std::string event = Server::text(R"(42["before","x"])");
    const std::vector<Case> cases = {
        {"masked frame", Server::frame(0x81, R"(42["m",1])", true), "masked frame from the server"},
        {"reserved opcode", Server::frame(0x83, "x"), "unknown opcode"},
        {"reserved control opcode", Server::frame(0x8B, ""), "unknown opcode"},
        {"compressed bit", Server::frame(0xC1, "x"), "reserved bits set"},
        {"fragmented ping", Server::frame(0x09, "x"), "fragmented or over-long control frame"},
        {"half a close code", Server::frame(0x88, "\x03"), "malformed close frame"},
        {"stray continuation", Server::frame(0x80, "x"), "continuation frame outside a message"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The good event in front of the bad frame still counts.
        ScriptedRun run(afterOpen({Step::send(event + c.bytes)}));
        run.untilEnded();
        EXPECT_EQ(run.delegate.lines, connectedThen({R"(event before "x")", "error protocol error: " + c.error}));
        EXPECT_EQ(run.server.log(), (Lines{"text 40", "end"}));
    }
}

TEST(SocketIOSession, ABadUpgradeResponseIsOneErrorAndNothingElse)
{
    struct Case {
        const char* name;
        Server::Responder responder;
    };
    // Each answer carries an open packet behind it, which must go unread.
    const std::string open = Server::openPacketFrame();
    const std::vector<Case> cases =
        {
            {"wrong accept",
             [&](const std::string& key) { return Server::switchingProtocols(Server::acceptFor(key + "x")) + open; }},
            {"no accept",
             [&](const std::string&) {
        return std::string("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n")
            + open;
             }},
            {"forbidden",
             [&](const std::string&) { return "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n" + open; }},
        // No length: the body runs to the end of a connection that stays open.
            {"unavailable, body to the end",
             [&](const std::string&) { return std::string("HTTP/1.1 503 Service Unavailable\r\n\r\n"); }},
            {"ok with a body",
             [&](const std::string&) { return "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello" + open; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRun run({}, c.responder);
        run.untilEnded();
        ASSERT_EQ(run.delegate.lines.size(), 1u);
        EXPECT_EQ(run.delegate.lines[0].rfind("error handshake failed", 0), 0u) << run.delegate.lines[0];
        EXPECT_EQ(run.server.log(), Lines{"end"});
    }
}

TEST(SocketIOSession, FramesInTheUpgradesPacketAreRead)
{
    // Everything up to an event in one write with the 101: the open, the
    // namespace's connect (ahead of our "40"), a ping and the event.
    const std::string early = Server::openPacketFrame() + Server::text(R"(40{"sid":"ns"})")
        + Server::frame(0x89, "early") + Server::text(R"(42["hello","안녕"])");
    ScriptedRun run({Step::await("pong early")},
                    [&](const std::string& key) { return Server::properUpgrade(key) + early; });
    ASSERT_TRUE(pumpUntil([&] { return run.delegate.lines.size() >= 3; }));
    pumpFor(30ms);
    EXPECT_EQ(run.delegate.lines, connectedThen({R"(event hello "안녕")"}));
    EXPECT_EQ(run.server.log(), (Lines{"text 40", "pong early"}));
}

TEST(SocketIOSession, DisconnectSendsAMaskedCloseAndWaitsForTheAnswer)
{
    struct Case {
        const char* name;
        std::vector<Step> answer;
    };
    const std::vector<Case> cases = {
        // A ping that crosses our close goes unanswered: nothing follows a close.
        {"answered",
         {Step::linger(), Step::mark("answer"), Step::send(Server::frame(0x89, "late") + Server::close(1000))}},
        // No answer at all, the TCP connection left open: the client gives up
        // after its limit and shuts the socket itself.
        {"never answered", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Step> script = afterOpen({Step::await("close 1000")});
        script.insert(script.end(), c.answer.begin(), c.answer.end());
        ScriptedRun run(script);
        ASSERT_TRUE(pumpUntil([&] { return run.delegate.has("event connect "); }));
        run.client->emit("last", "마지막");
        run.client->disconnect();
        run.untilEnded();
        EXPECT_EQ(run.delegate.lines, connectedThen({"close"}));

        Lines expected = {"text 40", R"(text 42["last","마지막"])", "text 41", "close 1000"};
        if (!c.answer.empty())
            expected.push_back("mark answer");
        expected.push_back("end");
        EXPECT_EQ(run.server.log(), expected);
    }
}

TEST(SocketIOSession, AnEventAfterABurstIsNotHeldBack)
{
    // The burst makes the client gather its reads; the lone event behind it,
    // far smaller than what a gathering read waits for, must still wake it.
    std::string burst;
    for (int i = 0; i < 20; ++i)
        burst += Server::text(R"(42["b",{"i":)" + std::to_string(i) + R"(,"n":"참가자"}])");
    ScriptedRun run(afterOpen({Step::send(burst), Step::linger(), Step::send(Server::text(R"(42["alone","x"])"))}));
    ASSERT_TRUE(pumpUntil([&] { return run.delegate.has(R"(event alone "x")"); }, 5s));
    EXPECT_EQ(run.delegate.lines.size(), 2u + 20u + 1u);
    EXPECT_EQ(run.delegate.lines[2 + 19], R"(event b {"i":19,"n":"참가자"})");
}

// Emits go straight to the socket while nothing waits ahead of them; once a
// server that is not reading lets the socket fill up, the rest queue on the
// network thread. Either way they arrive whole and in the order made.
TEST(SocketIOSession, EmitsKeepTheirOrderWhenTheSocketFillsUp)
{
    constexpr int kEmits = 300;
    const std::string padding(20000, 'x'); // 6 MB in all: far more than the socket holds
    const auto line = [&](int i) { return "text 42[\"n\",\"" + std::to_string(i) + ":" + padding + "\"]"; };
    ScriptedRun run(afterOpen({Step::stall(), Step::await(line(kEmits - 1))}));
    ASSERT_TRUE(pumpUntil([&] { return run.delegate.has("connect") || run.delegate.ended(); }, 5s));
    for (int i = 0; i < kEmits; ++i)
        run.client->emit("n", std::to_string(i) + ":" + padding);
    const auto frames = [&] {
        std::vector<std::string> texts;
        for (auto& entry : run.server.log())
            if (entry.rfind("text 42", 0) == 0)
                texts.push_back(std::move(entry));
        return texts;
    };
    ASSERT_TRUE(pumpUntil([&] { return frames().size() >= size_t(kEmits); }, 10s));
    const auto seen = frames();
    for (int i = 0; i < kEmits; ++i)
        ASSERT_EQ(seen[i], line(i)) << "emit " << i;
}

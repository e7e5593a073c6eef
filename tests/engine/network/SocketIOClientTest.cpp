// Our Socket.IO client against the real socket.io@4 server (a Node peer).
#include "NodePeer.h"
#include "support/Pump.h"
#include "RawHttpServer.h"
#include "RecordingSIODelegate.h"

#include "engine/network/SocketIO.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <csignal>
#include <memory>

using engine::SIOClient;
using engine::SocketIO;
using nettest::NodePeer;
using nettest::pumpFor;
using nettest::pumpUntil;
using nettest::RecordingSIODelegate;

namespace {

using namespace std::chrono_literals;

std::string address(int port)
{
    return "http://127.0.0.1:" + std::to_string(port);
}

// Releases the client at the end of a test, as an owner would.
struct ClientHolder {
    // Declare the holder after its delegate: locals are destroyed in reverse order, so the client
    // is released while the delegate it reports to is still alive.
    SIOClient* client = nullptr;
    ~ClientHolder()
    {
        if (client)
            client->release();
    }
};

// GoogleTest builds a new fixture for each test, so each gets its own peer process and may kill or
// freeze it without disturbing the others.
class SocketIOClientTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GT(m_peer->port, 0) << "the socket.io peer did not start"; }

    // Waits for the second of the two connect reports; the trailing space is there because that
    // event carries no data. An ending stops the wait too, so a failed connection need not use up
    // the time limit. The check is an EXPECT because ASSERT cannot be used in a function that
    // returns a value, and the caller needs the client to release it.
    SIOClient* connectAndWait(RecordingSIODelegate& delegate)
    {
        SIOClient* client = SocketIO::connect(address(m_peer->port), delegate);
        EXPECT_TRUE(pumpUntil([&] { return delegate.has("event connect ") || delegate.ended(); }));
        return client;
    }

    std::unique_ptr<NodePeer> m_peer = std::make_unique<NodePeer>("socketio_peer.mjs");
};

// Short ping times so that a missing pong (theirs or ours) shows in a second.
class SocketIOPingTest : public SocketIOClientTest {
protected:
    // Replaces the peer the base class has already started. Doing it in the constructor puts it
    // before SetUp(), which then checks the port of the new peer.
    SocketIOPingTest()
    {
        m_peer = std::make_unique<NodePeer>(
            "socketio_peer.mjs", std::vector<std::string>{"--ping-interval", "100", "--ping-timeout", "200"});
    }
};

} // namespace

TEST_F(SocketIOClientTest, ConnectIsReportedTwiceThenEventsFlowBothWays)
{
    RecordingSIODelegate delegate;
    ClientHolder holder{connectAndWait(delegate)};
    ASSERT_EQ(delegate.lines, (std::vector<std::string>{"connect", "event connect "}));
    EXPECT_TRUE(holder.client->isConnected());

    // Mixes multi-byte characters with a quote, a backslash and a newline, the characters that
    // JSON has to escape.
    const std::string korean = "가나다 \"따옴표\" \\ 끝\n";
    holder.client->emit("echo", korean);
    holder.client->emit("sendObject", "");
    holder.client->emit("sendString", "");
    holder.client->emit("sendNothing", "");
    holder.client->emit("sendMessage", "");
    // Two lines from connecting plus one answer to each of the five emits. It must be an ASSERT,
    // since the lines below are read by index.
    ASSERT_TRUE(pumpUntil([&] { return delegate.lines.size() >= 7; }));

    // A string argument arrives as its JSON text, quotes and escapes kept.
    EXPECT_EQ(delegate.lines[2], "event echoed \"가나다 \\\"따옴표\\\" \\\\ 끝\\n\"");
    EXPECT_EQ(delegate.lines[3], R"(event object {"n":"홍길동","c":3,"list":[1,"둘",{"x":null}]})");
    EXPECT_EQ(delegate.lines[4], R"(event string "따옴표 \"인용\" 와 \\ 역슬래시")");
    // An event without an argument has empty data, which leaves just the space after the name.
    EXPECT_EQ(delegate.lines[5], "event nothing ");
    EXPECT_EQ(delegate.lines[6], "message \"안녕\"");
}

TEST_F(SocketIOClientTest, PayloadGoesOutAsOneStringArgumentByteForByte)
{
    RecordingSIODelegate delegate;
    ClientHolder holder{connectAndWait(delegate)};
    // What the game sends: compact JSON with a newline at the end.
    const std::string payload = "{\"m\":\"정답\",\"n\":\"홍길동\",\"s\":3}\n";
    holder.client->emit("raw", payload);
    holder.client->emit("describe", payload);
    // Waits for the answer to the second emit; the first answer is expected to be there by then.
    ASSERT_TRUE(pumpUntil([&] { return !delegate.find("event described").empty(); }));

    // The frame exactly as it crossed the wire.
    EXPECT_EQ(
        delegate.find("event rawSeen"),
        "event rawSeen "
            + std::string(R"("42[\"raw\",\"{\\\"m\\\":\\\"정답\\\",\\\"n\\\":\\\"홍길동\\\",\\\"s\\\":3}\\n\"]")"));
    // And what the server made of it: one string, equal to the payload.
    Json::Value described;
    // sizeof counts the terminating zero, 16 for these 15 characters, and so skips the space after
    // the name as well.
    Json::Reader().parse(delegate.find("event described").substr(sizeof("event described")), described);
    EXPECT_EQ(described["type"].asString(), "string");
    EXPECT_EQ(described["arg"].asString(), payload);
}

TEST_F(SocketIOClientTest, DisconnectWritesWhatWasQueuedFirst)
{
    RecordingSIODelegate delegate;
    ClientHolder holder{connectAndWait(delegate)};
    for (int i = 1; i <= 3; ++i)
        holder.client->emit("note", "마지막 " + std::to_string(i));
    // Nothing is pumped between the emits and this call, so the notes have to survive a disconnect
    // that follows at once.
    holder.client->disconnect();
    ASSERT_TRUE(pumpUntil([&] { return delegate.ended(); }));
    EXPECT_EQ(delegate.lines.back(), "close");
    EXPECT_FALSE(holder.client->isConnected());

    // Each call takes the next "note" line of the peer's output, so the loop checks the order as
    // well as the arrival.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(m_peer->process.waitForLine("note", 5s), "note 마지막 " + std::to_string(i));
    // This is the reason socket.io gives when the client sent a disconnect packet; a connection
    // that merely dropped would be named differently.
    EXPECT_EQ(m_peer->process.waitForLine("disconnect", 5s), "disconnect client namespace disconnect");

    // A closed client stays quiet.
    const size_t seen = delegate.lines.size();
    holder.client->emit("echo", "after close");
    holder.client->disconnect();
    pumpFor(100ms);
    EXPECT_EQ(delegate.lines.size(), seen);
}

TEST_F(SocketIOClientTest, CloseByTheServerEndsWithOnClose)
{
    RecordingSIODelegate delegate;
    ClientHolder holder{connectAndWait(delegate)};
    holder.client->emit("kick", "");
    ASSERT_TRUE(pumpUntil([&] { return delegate.ended(); }));
    // Leaves time for a second ending to show up; the comparison with the full list would then
    // fail.
    pumpFor(100ms);
    EXPECT_EQ(delegate.lines, (std::vector<std::string>{"connect", "event connect ", "close"}));
}

TEST_F(SocketIOClientTest, KilledServerIsALostConnection)
{
    RecordingSIODelegate delegate;
    ClientHolder holder{connectAndWait(delegate)};
    // SIGKILL leaves the server no chance to say goodbye, so the client sees the connection break
    // without a close of any kind.
    m_peer->process.signal(SIGKILL);
    ASSERT_TRUE(pumpUntil([&] { return delegate.ended(); }));
    pumpFor(50ms);
    EXPECT_EQ(delegate.lines.size(), 3u) << "exactly one ending";
    // rfind() with position 0 tests for a prefix, leaving the detail after it free to vary.
    EXPECT_EQ(delegate.lines.back().rfind("error connection lost", 0), 0u) << delegate.lines.back();
}

TEST_F(SocketIOClientTest, OpeningFailuresAreErrorsOnly)
{
    // A port nobody listens on, a plain web server that refuses the upgrade,
    // and an address the client cannot use.
    nettest::RawHttpServer web([](const auto&) { return nettest::RawHttpServer::Reply{404, "", false}; });
    std::string refusedAddress;
    {
        // Starts a peer just to learn a port that worked a moment ago; it is gone at the end of
        // the block, before anyone connects to it.
        NodePeer gone("socketio_peer.mjs");
        refusedAddress = address(gone.port);
    }
    // The last two fail on the address itself: a scheme the client does not take, and a port above
    // 65535.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {refusedAddress, "error connect failed"},
        {address(web.port()), "error handshake failed"},
        {"https://127.0.0.1:1", "error unusable address"},
        {"http://127.0.0.1:99999", "error unusable address"},
    };
    for (const auto& [uri, expected] : cases) {
        SCOPED_TRACE(uri);
        RecordingSIODelegate delegate;
        // Even for an unusable address connect() has to return a client, and the error reaches the
        // delegate like the others; the holder's client is used below.
        ClientHolder holder{SocketIO::connect(uri, delegate)};
        ASSERT_TRUE(pumpUntil([&] { return delegate.ended(); }));
        pumpFor(30ms);
        ASSERT_EQ(delegate.lines.size(), 1u);
        EXPECT_EQ(delegate.lines[0].rfind(expected, 0), 0u) << delegate.lines[0];
        EXPECT_FALSE(holder.client->isConnected());
    }
}

TEST_F(SocketIOClientTest, AnOwnerMayLetGoAtAnyTime)
{
    // Right after connect, on connect, and in the middle of a burst: each
    // delegate is destroyed with its client, so a late callback would be a
    // use after free.
    for (int moment = 0; moment < 3; ++moment) {
        SCOPED_TRACE(moment);
        auto delegate = std::make_unique<RecordingSIODelegate>();
        SIOClient* client = SocketIO::connect(address(m_peer->port), *delegate);
        if (moment >= 1) {
            ASSERT_TRUE(pumpUntil([&] { return delegate->has("connect"); }));
        }
        if (moment == 2) {
            client->emit("burst", "500");
            // One event is enough: the rest of the 500 may still be on their way when the client
            // is released.
            ASSERT_TRUE(pumpUntil([&] { return !delegate->find("event b").empty(); }));
        }
        // Taken right before the release, to show that release() does not call the delegate
        // itself.
        const size_t seen = delegate->lines.size();
        client->release();
        EXPECT_EQ(delegate->lines.size(), seen);
        // Destroyed before the pumping, so that a callback still queued would run into freed
        // memory instead of passing unnoticed.
        delegate.reset();
        pumpFor(100ms);
    }
    // The server saw every one of them go.
    int disconnects = 0;
    // Counts until 2 s pass without another such line.
    while (m_peer->process.waitForLine("disconnect", 2s))
        ++disconnects;
    // Two, not three: the client released right after connect() may be gone before the server has
    // a connection to report.
    EXPECT_GE(disconnects, 2);
}

TEST_F(SocketIOClientTest, ReleasingInsideACallbackEndsTheCallbacks)
{
    // Records the call first and then releases, so the one expected line is in the list when the
    // client goes.
    struct ReleasingDelegate : RecordingSIODelegate {
        void onConnect(SIOClient* client) override
        {
            RecordingSIODelegate::onConnect(client);
            client->release();
        }
    } delegate;
    // No ClientHolder here: the delegate has already released the client, and a holder would do it
    // a second time.
    SocketIO::connect(address(m_peer->port), delegate);
    ASSERT_TRUE(pumpUntil([&] { return delegate.has("connect"); }));
    pumpFor(100ms);
    // The second connect report, "event connect ", must be missing, although it normally follows
    // the first.
    EXPECT_EQ(delegate.lines, std::vector<std::string>{"connect"});
}

TEST_F(SocketIOPingTest, PongsKeepTheConnectionAndSilenceEndsIt)
{
    RecordingSIODelegate delegate;
    ClientHolder holder{connectAndWait(delegate)};
    // Several ping windows: without our pongs the server would close us.
    pumpFor(1000ms);
    holder.client->emit("echo", "still here");
    ASSERT_TRUE(pumpUntil([&] { return delegate.has("event echoed \"still here\""); }));
    EXPECT_FALSE(delegate.ended());

    // The server stops answering altogether (its process frozen): no ping
    // arrives within pingInterval + pingTimeout.
    m_peer->process.signal(SIGSTOP);
    ASSERT_TRUE(pumpUntil([&] { return delegate.ended(); }, 5s));
    // SIGKILL also ends a stopped process, so the fixture is not left with a frozen peer to clean
    // up.
    m_peer->process.signal(SIGKILL);
    EXPECT_EQ(delegate.lines.back(), "error ping timeout");
}

TEST_F(SocketIOClientTest, SharesARoomWithTheOfficialClient)
{
    RecordingSIODelegate delegate;
    ClientHolder holder{connectAndWait(delegate)};
    holder.client->emit("join", "대기실");
    // We must be in the room before the official client starts, or what it says could go out
    // before we can hear it.
    ASSERT_TRUE(m_peer->process.waitForLine("joined", 5s));

    TestProcess official({"node", nettest::peerScript("official_client.mjs"), std::to_string(m_peer->port), "대기실",
                          "공식 클라이언트입니다"});
    ASSERT_EQ(official.waitForLine("ready", 20s), "ready");
    ASSERT_TRUE(pumpUntil([&] { return !delegate.find("event said").empty(); }));
    Json::Value said;
    ASSERT_TRUE(Json::Reader().parse(delegate.find("event said").substr(sizeof("event said")), said));
    EXPECT_EQ(said["text"].asString(), "공식 클라이언트입니다");
    EXPECT_FALSE(delegate.find("event joined").empty());

    // Now the other way round, with quotes in the text: the official client must print them
    // unescaped.
    holder.client->emit("say", "우리 클라이언트 \"안녕\"");
    EXPECT_EQ(official.waitForLine("heard", 10s), "heard 우리 클라이언트 \"안녕\"");
    EXPECT_EQ(official.stop(), 0);
}

// The frozen server can neither answer the disconnect nor close the connection, so the client has
// to finish by itself. An ending the owner asked for is reported as "close", not as a ping
// timeout.
TEST_F(SocketIOPingTest, DisconnectFromAFrozenServerStillEndsAsAClose)
{
    RecordingSIODelegate delegate;
    ClientHolder holder{connectAndWait(delegate)};
    m_peer->process.signal(SIGSTOP);
    holder.client->disconnect();
    ASSERT_TRUE(pumpUntil([&] { return delegate.ended(); }, 5s));
    m_peer->process.signal(SIGKILL);
    EXPECT_EQ(delegate.lines.back(), "close");
}

TEST_F(SocketIOClientTest, DisconnectWhileOpeningEndsWithOnlyAClose)
{
    RecordingSIODelegate delegate;
    ClientHolder holder{SocketIO::connect(address(m_peer->port), delegate)};
    holder.client->emit("echo", "held until connected, then dropped");
    // Called without any pumping after connect(), so the client has reported nothing yet. The held
    // event is dropped, and neither connect report nor an error may appear next to the close.
    holder.client->disconnect();
    ASSERT_TRUE(pumpUntil([&] { return delegate.ended(); }));
    pumpFor(100ms);
    EXPECT_EQ(delegate.lines, std::vector<std::string>{"close"});
}

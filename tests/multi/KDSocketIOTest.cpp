// The realtime connection object against the real dev realtime server (both
// addresses) and a peer that shows the payload exactly as it arrived.
#include "multi/KDSocketIO.h"
#include "multi/KDSocketIODelegate.h"

#include "app/KDBase64.h"
#include "net/MemberInfo.h"
#include "support/DevStack.h"
#include "support/Pump.h"
#include "support/RawFormPoster.h"
#include "support/TestProcess.h"

#include "engine/base/TaskQueue.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <arpa/inet.h>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

using nettest::pumpFor;
using nettest::pumpUntil;

// Writes every callback down as one line: "connect", "message DATA",
// "close", "error", "event NAME DATA".
class RecordingDelegate : public KDSocketIODelegate {
public:
    // The five callbacks all go through note(), so lines and clients grow in step: clients[i] is
    // the handle that came with lines[i].
    void onKDSocketI_Connect(engine::SIOClient* client) override { note(client, "connect"); }
    void onKDSocketI_Message(engine::SIOClient* client, const std::string& text) override
    {
        note(client, "message " + text);
    }
    // The line is noted before onEnd runs, so a hook that releases the connection still leaves its
    // "close" on record. The test for a hook is needed because calling an empty std::function
    // throws.
    void onKDSocketI_Close(engine::SIOClient* client) override
    {
        note(client, "close");
        if (onEnd)
            onEnd();
    }
    // The error text is left out on purpose of the comparison: tests expect the bare line "error",
    // whatever wording came with it.
    void onKDSocketI_Error(engine::SIOClient* client, const std::string&) override
    {
        note(client, "error");
        if (onEnd)
            onEnd();
    }
    // The separating space is written even when data is empty, so the opening event is recorded as
    // "event connect " with a trailing space.
    void onKDSocketI_fireEventToScript(engine::SIOClient* client, const std::string& name,
                                       const std::string& data) override
    {
        note(client, "event " + name + " " + data);
    }

    // A prefix match, not equality: has("event connect") finds "event connect ". The match is
    // anchored at the start, so has("connect") is not satisfied by that same line.
    bool has(const std::string& line) const { return indexOf(line) >= 0; }
    // The index of the first line starting with `prefix`, or -1.
    int indexOf(const std::string& prefix) const
    {
        // rfind with position 0 can match only at the very start, which makes it a starts-with
        // test that doesn't search the rest of the line.
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0)
                return static_cast<int>(i);
        return -1;
    }
    // Joined to the condition of most waits below, so that they stop once the connection is gone
    // and the awaited line can no longer come.
    bool ended() const { return has("close") || has("error"); }
    // Both vectors are emptied together to keep their indices paired. onEnd stays set, so a hook
    // installed once also serves the next connection of the same test.
    void clear()
    {
        lines.clear();
        clients.clear();
    }

    std::vector<std::string> lines;
    std::vector<engine::SIOClient*> clients; // the handle each callback carried
    std::function<void()> onEnd;             // run after a close or an error is noted

private:
    void note(engine::SIOClient* client, const std::string& line)
    {
        lines.push_back(line);
        clients.push_back(client);
    }
};

// Gives a loopback port on which nothing listens, so that connecting to it is refused: the kernel
// picks a free one, its number is read back and the socket is closed without ever listening.
int unusedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so sin_port is 0, which asks bind() to choose a free port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname() reads this as the size of the buffer and writes back the size used, so it must
    // be set before the call.
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// Without an encoded id the "i" key is left out altogether instead of being sent empty: ("홍길동",
// 42) gives an object with just "n" and "s".
std::string waitingRoomPayload(const std::string& nickname, int score, const std::string& encodedMemberId = {})
{
    Json::Value payload;
    if (!encodedMemberId.empty())
        payload["i"] = encodedMemberId;
    payload["n"] = nickname;
    payload["s"] = score;
    return KDSocketIO::payloadText(payload);
}

// One DevStack serves the whole suite, while each test gets its own KDSocketIO instance and
// recorder. The server addresses and the selector are static, so SetUp sets them before a test can
// connect.
class KDSocketIOTest : public ::testing::Test {
protected:
    // Static because gtest calls this before there is a fixture object; the stack is then shared
    // through s_stack.
    static void SetUpTestSuite() { s_stack = new DevStack(); }
    static void TearDownTestSuite()
    {
        delete s_stack;
        s_stack = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs against a stack
        // that did not start. TearDown still runs.
        ASSERT_TRUE(s_stack->started()) << s_stack->log();
        KDSocketIO::setServerAddresses(s_stack->realtimeA(), s_stack->realtimeB());
        // Selector 0 means address A. It is set again for each test because the selector test
        // leaves another value behind.
        MemberInfo::IsHomeServerON = 0;
        io = KDSocketIO::getInstance();
        io->setDelegate(&delegate);
    }

    void TearDown() override
    {
        // The instance goes while the delegate member still exists, and the engine queue is then
        // run so that work left by this connection does not spill into the next test.
        KDSocketIO::releaseInstance();
        engine::engineThreadQueue().runPending();
        KDSocketIO::setServerAddresses(KDSocketIO::kDefaultAddressA, KDSocketIO::kDefaultAddressB);
    }

    // The waiting room admits registered nicknames only, each on one
    // connection at a time: every test gets a player of its own.
    // A registered player: its nickname and encoded member id.
    struct Player {
        std::string nickname;
        std::string member;
    };

    // Two posts in a fixed order: the member id alone, then the nickname for that same id. The
    // first call gives "소켓1" with the encoded form of "kdsocketio-test-1".
    static Player registerPlayer()
    {
        // Static, so the number keeps rising across the tests of one run and no nickname is handed
        // out twice.
        static int counter = 0;
        const std::string nickname = "소켓" + std::to_string(++counter);
        const std::string member = KDBase64::getInstance()->Base64Encode("kdsocketio-test-" + std::to_string(counter));
        RawFormPoster poster;
        poster.post(s_stack->baseUrl() + "Bright/Leaf/MemberInfo.jsp", "MemberID=" + member);
        const auto reply = poster.post(s_stack->baseUrl() + "Bright/Leaf/UpdateNickName.jsp",
                                       "MemberID=" + member + "&NickName=" + nickname);
        // EXPECT instead of ASSERT, because gtest's fatal assertions need a function that returns
        // void.
        EXPECT_NE(reply.body.find("\"result\":1"), std::string::npos) << reply.body;
        return {nickname, member};
    }

    // Waits for "event connect", the later of the two opening callbacks, and leaves the connected
    // flag down: callers raise it themselves. A fatal failure returns from this helper only, hence
    // the ASSERT_NO_FATAL_FAILURE around the calls.
    void connectAndWait()
    {
        io->connect();
        ASSERT_NE(io->getClient(), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return delegate.has("event connect") || delegate.ended(); }));
        // The message is evaluated only on failure, when a close or an error has been noted, so
        // lines.back() has something to return.
        ASSERT_FALSE(delegate.ended()) << delegate.lines.back();
    }

    static DevStack* s_stack;
    KDSocketIO* io = nullptr;
    RecordingDelegate delegate;
};

DevStack* KDSocketIOTest::s_stack = nullptr;

} // namespace

TEST_F(KDSocketIOTest, SelectorPicksAddressAOrBAndAnyOtherValueOpensNothing)
{
    struct Case {
        int selector;
        std::string address; // empty: nothing opens
    };
    // 0 and 1 are the two valid selectors; 2 and -1 lie just outside them on either side.
    const std::vector<Case> cases{
        {0, s_stack->realtimeA()},
        {1, s_stack->realtimeB()},
        {2, ""},
        {-1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("IsHomeServerON " + std::to_string(c.selector));
        delegate.clear();
        MemberInfo::IsHomeServerON = c.selector;
        io->connect();
        if (c.address.empty()) {
            EXPECT_EQ(io->getClient(), nullptr);
            // That nothing happens can't be waited for, so the queue is pumped for a fixed time in
            // which a stray callback would show up.
            pumpFor(300ms);
            EXPECT_TRUE(delegate.lines.empty());
        } else {
            // Fatal, because the next line dereferences the client.
            ASSERT_NE(io->getClient(), nullptr);
            EXPECT_EQ(io->getClient()->getUri(), c.address);
            ASSERT_TRUE(pumpUntil([&] { return delegate.has("event connect") || delegate.ended(); }));
            // Both callbacks of the opening, each with the handle connect returned.
            EXPECT_EQ(delegate.lines, (std::vector<std::string>{"connect", "event connect "}));
            // Two handles, one for each of the two lines above, both equal to the current client.
            EXPECT_EQ(delegate.clients, (std::vector<engine::SIOClient*>(2, io->getClient())));
        }
        EXPECT_FALSE(io->getIsConnect()) << "only the waiting room sets the flag";
        // Drops this round's client. Without it the null check for selector 2 would find the
        // client opened for selector 1.
        io->release();
    }
}

TEST_F(KDSocketIOTest, WithoutAClientEverythingIsSilent)
{
    EXPECT_EQ(io->getClient(), nullptr);
    EXPECT_FALSE(io->getIsConnect());
    // The first emit and disconnect have neither client nor flag; the pair after
    // setIsConnect(true) has the flag alone. Both must be silent, so the flag by itself is not
    // enough to send.
    io->emit("waitingRoom", waitingRoomPayload("없음", 0));
    io->disconnect();
    io->setIsConnect(true); // a flag without a client still sends nothing
    io->emit("wrM", "hello");
    io->disconnect();
    // Releasing with no client is allowed and still lowers the flag, as the next check shows.
    io->release();
    EXPECT_FALSE(io->getIsConnect());
    EXPECT_EQ(io->getClient(), nullptr);
    pumpFor(100ms);
    EXPECT_TRUE(delegate.lines.empty());
}

TEST_F(KDSocketIOTest, WhileOpeningEmitAndDisconnectAreDropped)
{
    const auto [nickname, member] = registerPlayer();
    ASSERT_NO_FATAL_FAILURE(connectAndWait());

    // Not yet marked connected: neither the entry nor the close goes out.
    io->emit("waitingRoom", waitingRoomPayload(nickname, 0, member));
    // Dropped like the entry before it. Had it taken effect, the connection would end and the wait
    // below would stop on ended().
    io->disconnect();
    io->setIsConnect(true);
    // Had the entry been sent, the server would relay this line.
    io->emit("wrM", "first");
    io->emit("waitingRoom", waitingRoomPayload(nickname, 0, member));
    io->emit("wrM", "second");

    // "second" follows "first" on the same connection, so once it has come back a relay of "first"
    // would have arrived already. That lets the next check prove an absence without a fixed wait.
    ASSERT_TRUE(pumpUntil([&] { return delegate.has("event wrM \"" + nickname + " : second\"") || delegate.ended(); }))
        << "the connection closed or the server never answered";
    EXPECT_FALSE(delegate.has("event wrM \"" + nickname + " : first\""));
    EXPECT_FALSE(delegate.ended());
    const int joined = delegate.indexOf("event wrJ ");
    // Fatal, since -1 would be used as an index two lines on.
    ASSERT_GE(joined, 0);
    Json::Value wrJ;
    // "event wrJ " is 10 characters long, so substr(10) leaves just the JSON data.
    ASSERT_TRUE(Json::Reader().parse(delegate.lines[joined].substr(10), wrJ));
    EXPECT_EQ(wrJ["n"].asString(), nickname);
}

TEST_F(KDSocketIOTest, ConnectedDisconnectIsReportedAndReleaseAllowsAFreshClient)
{
    const auto [nickname, member] = registerPlayer();
    ASSERT_NO_FATAL_FAILURE(connectAndWait());
    // The flag must be up before both the entry and the later disconnect; with it down they would
    // be dropped, as the previous test shows.
    io->setIsConnect(true);
    io->emit("waitingRoom", waitingRoomPayload(nickname, 0, member));
    ASSERT_TRUE(pumpUntil([&] { return delegate.has("event wrJ ") || delegate.ended(); }));

    // Kept for comparison only: the close report has to carry this same handle.
    engine::SIOClient* first = io->getClient();
    io->disconnect();
    ASSERT_TRUE(pumpUntil([&] { return delegate.ended(); }));
    EXPECT_EQ(delegate.lines.back(), "close");
    EXPECT_EQ(delegate.clients.back(), first);
    EXPECT_TRUE(io->getIsConnect()) << "the flag falls only in release";

    io->release();
    EXPECT_FALSE(io->getIsConnect());
    EXPECT_EQ(io->getClient(), nullptr);

    // Old lines must go first, or connectAndWait would be satisfied at once by the first
    // connection's "event connect " or stopped by its "close".
    delegate.clear();
    ASSERT_NO_FATAL_FAILURE(connectAndWait());
    EXPECT_FALSE(io->getIsConnect());
    io->emit("wrM", "dropped");   // a fresh client starts in the opening state
    io->setIsConnect(true);
    // The same nickname may enter again because its first connection has been reported closed; the
    // room admits a nickname on one connection at a time.
    io->emit("waitingRoom", waitingRoomPayload(nickname, 0, member));
    ASSERT_TRUE(pumpUntil([&] { return delegate.has("event wrJ ") || delegate.ended(); }));
    EXPECT_FALSE(delegate.ended());
}

// The scenes forget the connection from inside its close and error reports.
TEST_F(KDSocketIOTest, ReleaseFromInsideTheEndingCallbackIsSafe)
{
    // Runs inside the delegate callback, so release() is called while the client's own report is
    // still on the stack.
    delegate.onEnd = [&] { io->release(); };
    ASSERT_NO_FATAL_FAILURE(connectAndWait());
    io->setIsConnect(true);
    io->disconnect();
    ASSERT_TRUE(pumpUntil([&] { return delegate.ended(); }));
    EXPECT_EQ(io->getClient(), nullptr);
    EXPECT_FALSE(io->getIsConnect());

    delegate.clear();
    // Only address A is replaced: SetUp left the selector at 0, so B is not used here. The hook is
    // still installed and now releases from inside an error report.
    KDSocketIO::setServerAddresses("http://127.0.0.1:" + std::to_string(unusedPort()), s_stack->realtimeB());
    io->connect();
    ASSERT_TRUE(pumpUntil([&] { return delegate.ended(); }));
    EXPECT_EQ(io->getClient(), nullptr);
    // Gives a second report, such as a "close" after the "error", time to arrive and break the
    // exact comparison below.
    pumpFor(100ms);
    EXPECT_EQ(delegate.lines, (std::vector<std::string>{"error"}));
}

TEST_F(KDSocketIOTest, ReleaseWithoutDisconnectSilencesTheConnection)
{
    ASSERT_NO_FATAL_FAILURE(connectAndWait());
    io->setIsConnect(true);
    io->release();
    EXPECT_FALSE(io->getIsConnect());
    EXPECT_EQ(io->getClient(), nullptr);
    // Cleared after the release, so the opening's lines are gone and whatever is found later must
    // come from the released connection.
    delegate.clear();
    pumpFor(300ms);
    EXPECT_TRUE(delegate.lines.empty()) << delegate.lines.front();
}

TEST_F(KDSocketIOTest, CallbacksWithoutADelegateAreDroppedAndAReplacedDelegateHearsTheRest)
{
    const auto [nickname, member] = registerPlayer();
    // With nobody listening the opening leaves no lines to wait for, so the wait below asks the
    // client for its state instead.
    io->setDelegate(nullptr);
    io->connect();
    // The "connect" event is delivered together with the opening.
    ASSERT_TRUE(pumpUntil([&] { return io->getClient()->isConnected(); }));

    RecordingDelegate next;
    io->setDelegate(&next);
    io->setIsConnect(true);
    io->emit("waitingRoom", waitingRoomPayload(nickname, 0, member));
    ASSERT_TRUE(pumpUntil([&] { return next.has("event wrJ ") || next.ended(); }));
    // The opening callbacks were dropped, not stored: a delegate set afterwards does not get them
    // replayed.
    EXPECT_EQ(next.indexOf("connect"), -1);
    EXPECT_EQ(next.indexOf("event connect"), -1);
    EXPECT_TRUE(delegate.lines.empty());
}

TEST_F(KDSocketIOTest, RefusedConnectionIsReportedAsAnError)
{
    // Nothing listens on this port. The single "error" expected below also means that neither
    // "connect" nor "close" is reported for a refused attempt.
    KDSocketIO::setServerAddresses("http://127.0.0.1:" + std::to_string(unusedPort()), s_stack->realtimeB());
    io->connect();
    ASSERT_TRUE(pumpUntil([&] { return delegate.ended(); }));
    EXPECT_EQ(delegate.lines, (std::vector<std::string>{"error"}));
}

TEST_F(KDSocketIOTest, ReleasingTheInstanceWithAnOpenConnectionEndsItQuietly)
{
    ASSERT_NO_FATAL_FAILURE(connectAndWait());
    io->setIsConnect(true);
    // The instance goes with its client open and no disconnect() before it. The io member is stale
    // from here until getInstance() is called again below.
    KDSocketIO::releaseInstance();
    delegate.clear();
    pumpFor(200ms);
    EXPECT_TRUE(delegate.lines.empty());
    // A new instance starts with no client and the flag down; nothing carries over from the one
    // released with a connection open.
    io = KDSocketIO::getInstance();
    EXPECT_EQ(io->getClient(), nullptr);
    EXPECT_FALSE(io->getIsConnect());
}

// A socket.io peer of our own that answers every event with what it received.
class KDSocketIOPayloadTest : public ::testing::Test {
protected:
    // Ends with the connection open and the flag raised, so the tests of this fixture can emit at
    // once.
    void SetUp() override
    {
        const auto listening = m_peer.waitForLine("listening ", 20s);
        ASSERT_TRUE(listening) << "the payload peer did not start";
        // The peer prints "listening PORT". The prefix is 10 characters, so substr(10) is the
        // port. The peer takes the place of address A, which selector 0 picks.
        KDSocketIO::setServerAddresses("http://127.0.0.1:" + listening->substr(10), KDSocketIO::kDefaultAddressB);
        MemberInfo::IsHomeServerON = 0;
        io = KDSocketIO::getInstance();
        io->setDelegate(&delegate);
        io->connect();
        ASSERT_TRUE(pumpUntil([&] { return delegate.has("event connect") || delegate.ended(); }));
        ASSERT_FALSE(delegate.ended());
        io->setIsConnect(true);
    }

    void TearDown() override
    {
        KDSocketIO::releaseInstance();
        engine::engineThreadQueue().runPending();
        KDSocketIO::setServerAddresses(KDSocketIO::kDefaultAddressA, KDSocketIO::kDefaultAddressB);
    }

    KDSocketIO* io = nullptr;
    RecordingDelegate delegate;

private:
    // A member, so each test has its own peer process, started before SetUp and still there while
    // TearDown closes the connection.
    TestProcess m_peer{{"node", std::string(BL_MULTI_PEERS_DIR) + "/payload_peer.mjs"}};
};

TEST_F(KDSocketIOPayloadTest, PayloadsArriveByteForByte)
{
    Json::Value answer;
    // Assigned in the order t, m, i, s, a and expected as a, i, m, s, t, so the sorting shows.
    answer["t"] = 1;
    answer["m"] = "호랑이";
    answer["i"] = "a2Q+/w==";
    answer["s"] = 3;
    answer["a"] = 1;
    struct Case {
        std::string event;
        std::string payload;
        std::string expected; // what the server's handler received
    };
    const std::vector<Case> cases{
        // Compact, keys in ascending order, Hangul as \u escapes, a newline at the end.
        {"gM", KDSocketIO::payloadText(answer),
         "{\"a\":1,\"i\":\"a2Q+/w==\",\"m\":\"\\ud638\\ub791\\uc774\",\"s\":3,\"t\":1}\n"},
        {"waitingRoom", waitingRoomPayload("홍길동", 42), "{\"n\":\"\\ud64d\\uae38\\ub3d9\",\"s\":42}\n"},
        // Chat goes as the typed text itself, quotes and backslashes untouched.
        {"wrM", "안녕 \"하세요\" \\o/", "안녕 \"하세요\" \\o/"},
        {"cancelMatching", "", ""},
    };
    for (const Case& c : cases)
        io->emit(c.event, c.payload);
    // Waits for one "seen" reply per case; the comparison adds 1 for a matching line and 0 for
    // others, such as those of the opening.
    ASSERT_TRUE(pumpUntil([&] {
        size_t seen = 0;
        for (const auto& line : delegate.lines)
            seen += line.rfind("event seen ", 0) == 0;
        return seen == cases.size() || delegate.ended();
    }));

    // Replies are paired with cases by order of arrival; the event name is checked too, so a
    // swapped pair would not pass unnoticed.
    size_t next = 0;
    for (const auto& line : delegate.lines) {
        if (line.rfind("event seen ", 0) != 0)
            continue;
        const Case& c = cases[next++];
        SCOPED_TRACE(c.event);
        Json::Value seen;
        // "event seen " is 11 characters long; the rest is the peer's JSON.
        ASSERT_TRUE(Json::Reader().parse(line.substr(11), seen));
        EXPECT_EQ(seen["event"].asString(), c.event);
        // One argument in every case: even "cancelMatching", with an empty payload, arrives with
        // one empty string.
        ASSERT_EQ(seen["args"].size(), 1u);
        EXPECT_EQ(seen["args"][0].asString(), c.expected);
    }
}

TEST(KDSocketIOTextTest, EventTextThatIsNotUtf8ReachesTheSceneRepaired)
{
    RecordingDelegate delegate;
    KDSocketIO* io = KDSocketIO::getInstance();
    io->setDelegate(&delegate);
    // Called directly with a null handle, so no server is needed. ED may not be followed by B0, so
    // the three bytes ED B0 80 are replaced one by one, giving three U+FFFD before "안".
    io->fireEventToScript(nullptr, "wrM", "\xED\xB0\x80\xEC\x95\x88"); // a lone surrogate, then "안"
    io->onMessage(nullptr, "a\xFF");
    // The delegate is a local, so it is taken off before the instance is released.
    io->setDelegate(nullptr);
    KDSocketIO::releaseInstance();
    const std::vector<std::string> expected = {"event wrM \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD안",
                                               "message a\xEF\xBF\xBD"};
    EXPECT_EQ(delegate.lines, expected);
}

TEST_F(KDSocketIOPayloadTest, APlainMessageReachesTheDelegateWithItsHandle)
{
    io->emit("send", "안녕");
    ASSERT_TRUE(pumpUntil([&] { return delegate.has("message ") || delegate.ended(); }));
    // One index serves both vectors, because note() appends to them together.
    const int index = delegate.indexOf("message ");
    // The quotes are part of the text: a plain message reaches the delegate still in its JSON
    // form.
    EXPECT_EQ(delegate.lines[index], "message \"안녕\"");
    EXPECT_EQ(delegate.clients[index], io->getClient());
}

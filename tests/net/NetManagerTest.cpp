/*
 * Drives NetManager against a test transport and checks the requests it builds and the outcome its
 * delegate hears. A test calls execute(), inspects the recorded request or answers it, and then
 * reads the delegate's events. Results reach the delegate on a later frame, not inside the call,
 * so the tests can detach or destroy the channel in between and check that nothing is reported.
 */
#include "net/NetTestSupport.h"

#include "net/NetManager.h"
#include "net/NetManagerDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Writes down each callback as text and, when deleteInCallback is set, destroys the channel that
// is calling it. The event is recorded first, so the body is copied before the channel goes.
class RecordingChannelDelegate : public NetManagerDelegate {
public:
    void onSuccess(const char* body) override
    {
        events.push_back(std::string("success:") + body);
        if (deleteInCallback)
            deleteInCallback->reset();
    }
    void onFail() override
    {
        events.push_back("fail");
        if (deleteInCallback)
            deleteInCallback->reset();
    }

    std::vector<std::string> events;
    // Points at the test's own unique_ptr rather than at the channel, so that the reset leaves the
    // test's pointer null and a second delete cannot follow.
    std::unique_ptr<NetManager>* deleteInCallback = nullptr;
};

class NetManagerTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        manager = std::make_unique<NetManager>();
        manager->setDelegate(&delegate);
    }

    // Declared before manager, so it is destroyed after it: the channel holds a raw pointer to
    // this delegate.
    RecordingChannelDelegate delegate;
    std::unique_ptr<NetManager> manager;
};

TEST_F(NetManagerTest, BuildsTheBodyFromAlternatingNamesAndValues)
{
    const std::string longValue(5000, 'x');
    struct Case {
        std::string name;
        std::function<void(NetManager&)> execute;
        std::string body;
    };
    // The arguments after the path are read in pairs until nullptr. When nullptr stands where a
    // value belongs, the name still goes out with an empty one: "A", "1", "B", nullptr gives
    // "A=1&B=".
    const std::vector<Case> cases = {
        {"two fields", [](NetManager& m) { m.execute("P.jsp", "A", "1", "B", "2", nullptr); }, "A=1&B=2"},
        {"no fields", [](NetManager& m) { m.execute("P.jsp", nullptr); }, ""},
        {"values go out unescaped",
         [](NetManager& m) { m.execute("P.jsp", "MemberID", "bT8/Pz8+Pw==", "NickName", "별빛 여우&1", nullptr); },
         "MemberID=bT8/Pz8+Pw==&NickName=별빛 여우&1"},
        {"an empty value", [](NetManager& m) { m.execute("P.jsp", "A", "", "B", "2", nullptr); }, "A=&B=2"},
        {"a name left without its value", [](NetManager& m) { m.execute("P.jsp", "A", "1", "B", nullptr); }, "A=1&B="},
        {"far beyond 1 KiB, sent whole",
         [&longValue](NetManager& m) { m.execute("P.jsp", "V", longValue.c_str(), nullptr); }, "V=" + longValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.execute(*manager);
        auto request = lastRequest();
        EXPECT_EQ(request.method, engine::HttpRequest::Type::Post);
        EXPECT_EQ(request.url, "http://127.0.0.1:8080/P.jsp");
        EXPECT_EQ(request.bodyText(), c.body);
        EXPECT_EQ(request.headers,
                  std::vector<std::string>{"Content-Type: application/x-www-form-urlencoded; charset=utf-8"});
    }
}

TEST_F(NetManagerTest, PostsUnderTheConfiguredBaseUrlWhateverItsLength)
{
    const std::string longPath = "Bright/Leaf/" + std::string(2000, 'p') + ".jsp";
    NetManager::setBaseUrl("http://127.0.0.1:43117/game/");
    manager->execute(longPath.c_str(), nullptr);
    EXPECT_EQ(lastRequest().url, "http://127.0.0.1:43117/game/" + longPath);

    // This base has no slash at its end, so one is put between it and the path; the base above
    // ends in a slash and gets no second one.
    NetManager::setBaseUrl("http://127.0.0.1:43117");
    manager->execute("Bright/Leaf/Info.jsp", nullptr);
    EXPECT_EQ(lastRequest().url, "http://127.0.0.1:43117/Bright/Leaf/Info.jsp");
}

TEST_F(NetManagerTest, DeliversTheReplyTextWithoutZeroBytes)
{
    manager->execute("P.jsp", nullptr);
    EXPECT_TRUE(manager->isWaiting());
    // The explicit length of 10 counts the zero byte in the middle; built from the bare literal,
    // the string would end after its first five characters.
    EXPECT_TRUE(transport->answerOldest(200, std::string("{\"a\":\0\"b\"}", 10)));
    EXPECT_TRUE(delegate.events.empty()) << "replies arrive on the engine thread's next frame";
    runFrame();
    EXPECT_EQ(delegate.events, std::vector<std::string>{"success:{\"a\":\"b\"}"});
    EXPECT_FALSE(manager->isWaiting());
}

TEST_F(NetManagerTest, FailedExchangesReportFail)
{
    // Status 0, a redirect and both error codes all count as failures, although the body sent with
    // them would read as a good result.
    for (long status : {0L, 301L, 404L, 500L}) {
        SCOPED_TRACE(status);
        delegate.events.clear();
        manager->execute("P.jsp", nullptr);
        answer(status, R"({"result":1})");
        EXPECT_EQ(delegate.events, std::vector<std::string>{"fail"});
    }
    delegate.events.clear();
    manager->execute("P.jsp", nullptr);
    failTransport();
    EXPECT_EQ(delegate.events, std::vector<std::string>{"fail"});
}

TEST_F(NetManagerTest, ARequestThatCannotBeBuiltFailsOnTheNextFrame)
{
    // A null path leaves no request to send. Both calls return quietly, nothing reaches the
    // transport, and the next frame brings one "fail" for each.
    manager->execute(nullptr, "A", "1", nullptr);
    manager->httpPost(nullptr, "A=1");
    EXPECT_TRUE(delegate.events.empty());
    EXPECT_EQ(transport->requests().size(), 0u);
    runFrame();
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"fail", "fail"}));

    // Gone by then: nothing is reported.
    delegate.events.clear();
    // The failure is already queued when the channel is destroyed, so the queued report has to
    // notice that its channel is gone.
    manager->execute(nullptr, nullptr);
    manager.reset();
    runFrame();
    EXPECT_TRUE(delegate.events.empty());
}

TEST_F(NetManagerTest, DetachedOrDestroyedChannelsHearNoLateReply)
{
    manager->execute("P.jsp", nullptr);
    // Detaching ends the waiting state at once, without the reply having come; the answer below
    // then finds nobody to tell.
    manager->stopResponseCallBack();
    EXPECT_FALSE(manager->isWaiting());
    answer(200, "{}");
    EXPECT_TRUE(delegate.events.empty());

    manager->execute("P.jsp", nullptr);
    manager.reset();
    answer(200, "{}");
    EXPECT_TRUE(delegate.events.empty());
}

TEST_F(NetManagerTest, TheDelegateMayDeleteTheChannelInsideItsCallback)
{
    manager->execute("P.jsp", nullptr);
    delegate.deleteInCallback = &manager;
    answer(200, "{}");
    EXPECT_EQ(manager, nullptr);

    // deleteInCallback still points at manager, so the new channel is destroyed in its callback as
    // well, this time on the failure path. The events add up over both rounds.
    manager = std::make_unique<NetManager>();
    manager->setDelegate(&delegate);
    manager->execute("P.jsp", nullptr);
    failTransport();
    EXPECT_EQ(manager, nullptr);
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"success:{}", "fail"}));
}

TEST_F(NetManagerTest, AChannelOutlivingTheHttpClientDetachesSafely)
{
    manager->execute("P.jsp", nullptr);
    // The client goes while a request is still open, so the channel's destructor runs with the
    // client it sent through already destroyed.
    engine::HttpClient::destroyInstance();
    manager.reset();
    runFrame();
    EXPECT_TRUE(delegate.events.empty());
}

} // namespace

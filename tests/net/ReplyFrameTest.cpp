// A game-server reply is handled by the first frame that begins after it
// arrived from the network, never a later one: frames are stepped by hand on
// the director, and the reply arrives from a worker thread, as libcurl's does.
#include "net/NetManager.h"
#include "net/NetManagerDelegate.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/TaskQueue.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpTransport.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

namespace {

constexpr float kFrame = 1.0f / 60;

// Holds each exchange until the test lets its reply arrive from a thread of its own.
class WorkerTransport : public engine::HttpTransport {
public:
    void perform(engine::HttpExchange, Completion done) override { m_pending = std::move(done); }

    // Returns once the reply has been handed over to the engine side.
    void arrive(const std::string& body)
    {
        ASSERT_TRUE(m_pending) << "no exchange is pending";
        std::thread worker([done = std::move(m_pending), body] {
            engine::HttpOutcome outcome;
            outcome.transportSucceeded = true;
            outcome.responseCode = 200;
            outcome.body.assign(body.begin(), body.end());
            done(std::move(outcome));
        });
        worker.join();
        m_pending = nullptr;
    }

private:
    Completion m_pending;
};

class FrameRecordingDelegate : public NetManagerDelegate {
public:
    void onSuccess(const char* body) override
    {
        handledInFrame = engine::Director::getInstance().getFrameCount();
        text = body;
    }
    void onFail() override { handledInFrame = 0; }

    std::optional<uint64_t> handledInFrame;
    std::string text;
};

class ReplyFrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        director().reset();
        director().runWithScene(engine::Scene::create());
        engine::HttpClient::getInstance()->setTransport(transport);
        manager.setDelegate(&delegate);
    }
    void TearDown() override
    {
        manager.stopResponseCallBack();
        engine::HttpClient::destroyInstance();
        director().reset();
    }

    static engine::Director& director() { return engine::Director::getInstance(); }
    // Runs one frame and returns its number (the count before it ran).
    uint64_t frame()
    {
        const uint64_t number = director().getFrameCount();
        director().mainLoop(kFrame);
        return number;
    }

    std::shared_ptr<WorkerTransport> transport = std::make_shared<WorkerTransport>();
    FrameRecordingDelegate delegate;
    NetManager manager;
};

TEST_F(ReplyFrameTest, AReplyArrivingBetweenFramesIsHandledByTheNextFrame)
{
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        delegate.handledInFrame.reset();
        manager.execute("Frame.jsp", "N", "1", nullptr);
        frame();
        transport->arrive("{\"result\":1}");
        EXPECT_FALSE(delegate.handledInFrame) << "not before a frame runs";
        const uint64_t next = frame();
        EXPECT_EQ(delegate.handledInFrame, next);
        EXPECT_EQ(delegate.text, "{\"result\":1}");
    }
}

TEST_F(ReplyFrameTest, AReplyArrivingDuringAFrameIsHandledByTheOneAfterIt)
{
    manager.execute("Frame.jsp", nullptr);
    // A timer of this frame stands for the network: the queue has already run.
    director().getScheduler().schedule([this](float) { transport->arrive("late in the frame"); },
                                       director().getRunningScene(), 0, 0, 0, false, "arrive");
    const uint64_t arrivalFrame = frame();
    EXPECT_FALSE(delegate.handledInFrame) << "the queue ran before the timer";
    const uint64_t next = frame();
    ASSERT_TRUE(delegate.handledInFrame);
    EXPECT_EQ(*delegate.handledInFrame, next);
    EXPECT_EQ(next, arrivalFrame + 1);
}

} // namespace

// The downloaded pictures over the real libcurl client, against a loopback
// HTTP server in the test: the cached file, hostile file names, a body that
// is no picture, and a reply that arrives after the widget stopped waiting.

#include "engine/network/RawHttpServer.h"
#include "support/PictureFixtures.h"
#include "support/SceneHarness.h"
#include "widgets/KDSpriteImageDown.h"

#include "engine/base/FileUtils.h"
#include "engine/network/CurlHttpTransport.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/ui/Menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <memory>
#include <string>

using picture_fixtures::filesUnder;
using picture_fixtures::pngBytes;
using picture_fixtures::pumpUntil;
using State = KDImageDownload::State;

namespace {

// Joins a real HTTP client to a server inside the test. The path of a request picks the reply, and
// a promise holds back the slow one until the test lets it go. Results arrive in real time, so
// tests pump frames until a sprite settles instead of counting frames.
class KDImageDownLoopbackTest : public ::testing::Test {
protected:
    KDImageDownLoopbackTest()
        : m_release(m_releaseSlowReply.get_future().share())
        , m_server([this](const nettest::RawHttpServer::Request& request) { return answer(request); })
    {
        // Downloads go to a directory of their own inside a scratch root, so
        // that anything written beside it shows.
        m_root = h.writablePath() + "root";
        // Made before the engine is pointed at it. The listings of `m_root` therefore contain
        // "writable" even when nothing was downloaded.
        std::filesystem::create_directories(m_root + "/writable");
        engine::FileUtils::getInstance().setWritablePath(m_root + "/writable/");
        // Takes the place of the harness's scripted transport, so `h.reply` and `h.http()` see
        // none of these requests.
        engine::HttpClient::getInstance()->setTransport(std::make_shared<engine::CurlHttpTransport>());

        engine::Scene* scene = engine::Scene::create();
        m_layer = engine::Layer::create();
        scene->addChild(m_layer);
        engine::Director::getInstance().runWithScene(scene);
        h.frame();
    }

    ~KDImageDownLoopbackTest() override
    {
        // A test that left early on a failed ASSERT may have a handler still waiting; it is let go
        // here, before `m_server` is destroyed.
        releaseSlowReply();
        engine::HttpClient::getInstance()->setTransport(nullptr);
    }

    nettest::RawHttpServer::Reply answer(const nettest::RawHttpServer::Request& request)
    {
        // Once released, the future stays ready, so the wait returns at once and the request goes
        // on to the picture below.
        if (request.target.rfind("/slow/", 0) == 0)
            m_release.wait();
        // The status is 200, so only the body can tell the widget that this is no picture.
        if (request.target.rfind("/page/", 0) == 0)
            return {200, "<!doctype html><title>icon.png</title>"};
        return {200, pngBytes(32, 32, 200)};
    }

    void releaseSlowReply()
    {
        // Setting a promise twice throws, and the destructor calls this again after a test has
        // done so.
        if (!m_released) {
            m_released = true;
            m_releaseSlowReply.set_value();
        }
    }

    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_server.port()) + path;
    }

    KDSpriteImageDown* addSprite(const std::string& path)
    {
        KDSpriteImageDown* sprite = KDSpriteImageDown::create(url(path), 96, 96);
        m_layer->addChild(sprite);
        return sprite;
    }

    // True for Shown and Failed alike, so a test must still check which one it got.
    static bool settled(const KDSpriteImageDown* sprite) { return sprite->getState() != State::Loading; }

    SceneHarness h;
    std::promise<void> m_releaseSlowReply;
    std::shared_future<void> m_release;
    bool m_released = false;
    // Declared after the promise and the future its handler waits on, so it is built after them
    // and destroyed before them.
    nettest::RawHttpServer m_server;
    std::string m_root;
    engine::Layer* m_layer = nullptr;
};

} // namespace

TEST_F(KDImageDownLoopbackTest, TwoUrlsWithTheSameLastSegmentWriteOneFile)
{
    KDSpriteImageDown* first = addSprite("/images/apps/a/icon.png");
    KDSpriteImageDown* second = addSprite("/images/promo/b/icon.png");
    ASSERT_TRUE(pumpUntil(h, [&] { return settled(first) && settled(second); }));

    EXPECT_EQ(first->getState(), State::Shown);
    EXPECT_EQ(second->getState(), State::Shown);
    // Two requests show that the second sprite did not settle for the file the first one saved.
    EXPECT_EQ(m_server.requests().size(), 2u);
    EXPECT_EQ(filesUnder(m_root), (std::set<std::string>{"writable", "writable/icon.png"}));
    // The picture is 32 pixels wide and the target 96, so the scale is 3.
    EXPECT_FLOAT_EQ(first->getScaleX(), 3);
}

TEST_F(KDImageDownLoopbackTest, AHostileFileNameWritesNothingOutsideTheWritableDirectory)
{
    const struct {
        const char* path;
        bool refused;
    } cases[] = {
        {"/images/..", true},
        {"/images/.", true},
        {"/images/", true},
        {"/images/..\\..\\evil.png", true},
        // Percent escapes are not decoded: this is one plain name inside the directory.
        {"/images/%2E%2E%2Fescaped.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        KDSpriteImageDown* sprite = addSprite(c.path);
        ASSERT_TRUE(pumpUntil(h, [&] { return settled(sprite); }));
        EXPECT_EQ(sprite->getState(), c.refused ? State::Failed : State::Shown);
    }
    // Of the five paths four are refused, which leaves the percent-escaped one as the single
    // request.
    EXPECT_EQ(m_server.requests().size(), 1u) << "a refused name is never asked for";
    // Decoded, the name would be ../escaped.png and the file would appear beside "writable", where
    // this listing would show it.
    EXPECT_EQ(filesUnder(m_root), (std::set<std::string>{"writable", "writable/%2E%2E%2Fescaped.png"}));
}

TEST_F(KDImageDownLoopbackTest, ABodyThatIsNoPictureEndsInTheRetryState)
{
    KDSpriteImageDown* sprite = addSprite("/page/icon.png");
    ASSERT_TRUE(pumpUntil(h, [&] { return settled(sprite); }));
    EXPECT_EQ(sprite->getState(), State::Failed);
    EXPECT_TRUE(sprite->getRetryMenu()->isVisible());
    // The URL ends in icon.png, yet no file of that name is left behind.
    EXPECT_EQ(filesUnder(m_root), std::set<std::string>{"writable"});
}

TEST_F(KDImageDownLoopbackTest, AReplyAfterStopResponseCallBackChangesNothing)
{
    KDSpriteImageDown* sprite = addSprite("/slow/icon.png");
    // Makes sure the request has reached the server, so that the stop falls between request and
    // reply.
    ASSERT_TRUE(m_server.waitForRequests(1, 10000));
    sprite->stopResponseCallBack();
    releaseSlowReply();

    // Without this wait the checks below could pass merely because the reply had not come yet.
    ASSERT_TRUE(pumpUntil(h, [] { return engine::HttpClient::getInstance()->requestsInFlight() == 0; }));
    h.frame();
    // Stopping does not count as a failure: the widget stays in Loading with its spinner showing.
    EXPECT_EQ(sprite->getState(), State::Loading);
    EXPECT_TRUE(sprite->getSpinner()->isVisible());
    EXPECT_EQ(sprite->getTexture(), nullptr);
    EXPECT_EQ(filesUnder(m_root), std::set<std::string>{"writable"});
}

TEST_F(KDImageDownLoopbackTest, ARefusedConnectionEndsInTheRetryState)
{
    // A port that was free a moment ago: nothing listens there.
    int closedPort = 0;
    {
        nettest::RawHttpServer gone(
            [](const nettest::RawHttpServer::Request&) { return nettest::RawHttpServer::Reply{}; });
        // Read while the server still lives; the end of the block closes it and leaves a port that
        // refuses connections.
        closedPort = gone.port();
    }
    // The address is put together by hand, since `url` would name the port of the server that does
    // answer.
    KDSpriteImageDown* sprite =
        KDSpriteImageDown::create("http://127.0.0.1:" + std::to_string(closedPort) + "/icon.png", 96, 96);
    m_layer->addChild(sprite);
    ASSERT_TRUE(pumpUntil(h, [&] { return settled(sprite); }));
    EXPECT_EQ(sprite->getState(), State::Failed);
}

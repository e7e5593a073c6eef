// The downloaded-picture widgets' states over the scripted transport:
// loading, shown, failed and retry, the cached file, the scale to the target
// size, unsafe file names, and replies that must reach nobody.

#include "support/PictureFixtures.h"
#include "support/SceneHarness.h"
#include "widgets/KDButtonImageDown.h"
#include "widgets/KDButtonImageDownDelegate.h"
#include "widgets/KDSpriteImageDown.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/TaskQueue.h"
#include "engine/image/Image.h"
#include "engine/image/PictureWorker.h"
#include "engine/image/Texture.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

using picture_fixtures::filesUnder;
using picture_fixtures::pngBytes;
using State = KDImageDownload::State;

namespace {

// Nothing connects to this address: the scripted transport keeps the request until a test answers
// it. The last segment serves both as the name of the saved file and as the suffix by which tests
// find the request.
const std::string kIconUrl = "http://127.0.0.1:1/images/apps/icon_7.png";

// Gives each test an empty running scene with one layer to put widgets on. A download moves only
// when the test answers its request, so every state can be looked at without waiting on real time.
class KDImageDownTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Scene* scene = engine::Scene::create();
        m_layer = engine::Layer::create();
        scene->addChild(m_layer);
        engine::Director::getInstance().runWithScene(scene);
        h.frame();
    }

    // The outcome of the start is there on return, without a frame: a usable URL has its request
    // pending, and a refused one has already failed.
    KDSpriteImageDown* addSprite(const std::string& url, float w = 96, float h = 96)
    {
        KDSpriteImageDown* sprite = KDSpriteImageDown::create(url, w, h);
        sprite->setPosition(200, 300);
        m_layer->addChild(sprite);
        return sprite;
    }

    // Only the writable path's own stored-settings file may be there.
    std::set<std::string> downloadedFiles() const
    {
        std::set<std::string> files = filesUnder(h.writablePath());
        // Erasing an absent name does nothing, so it does not matter whether the settings have
        // been written yet.
        files.erase("UserDefault.json");
        return files;
    }

    SceneHarness h;
    engine::Layer* m_layer = nullptr;
};

// Also used after a late reply, to show that the widget was left as it was.
void expectLoading(const KDSpriteImageDown* sprite)
{
    EXPECT_EQ(sprite->getState(), State::Loading);
    EXPECT_TRUE(sprite->getSpinner()->isVisible());
    EXPECT_FALSE(sprite->getRetryMenu()->isVisible());
}

// Hiding the spinner is not enough: it must have stopped and turned back to 0, or a retry would
// add a second rotation to the one still running.
void expectFailed(const KDSpriteImageDown* sprite)
{
    EXPECT_EQ(sprite->getState(), State::Failed);
    EXPECT_FALSE(sprite->getSpinner()->isVisible());
    EXPECT_EQ(sprite->getSpinner()->getRotation(), 0);
    EXPECT_EQ(sprite->getSpinner()->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(sprite->getRetryMenu()->isVisible());
}

} // namespace

TEST_F(KDImageDownTest, LoadingTurnsTheSpinnerAndAskedForTheUrlOnce)
{
    KDSpriteImageDown* sprite = addSprite(kIconUrl);
    expectLoading(sprite);
    EXPECT_EQ(sprite->getContentSize(), engine::Size(96, 96));
    // The centre of the 96 x 96 target, which the widget takes as its size before any picture has
    // come.
    EXPECT_EQ(sprite->getSpinner()->getPosition(), engine::Vec2(48, 48));

    h.advance(0.5f);
    // Half a second at 270 degrees a second gives 135. One frame turns 4.5 degrees, so the
    // tolerance of 5 allows for one frame more or less.
    EXPECT_NEAR(sprite->getSpinner()->getRotation(), 135, 5);

    const auto requests = h.http().requests();
    // Counted after the frames have run, so it also shows that waiting does not send the request
    // again.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, engine::HttpRequest::Type::Get);
    EXPECT_EQ(requests[0].url, kIconUrl);
}

TEST_F(KDImageDownTest, APictureIsSavedWithItsAlphaAndScaledToTheTarget)
{
    // Each axis is scaled by itself, without keeping the proportions: 96 / 48 = 2 across and 96 /
    // 24 = 4 down. A target of 0 leaves that axis at 1.
    const struct {
        float targetW, targetH;
        float scaleX, scaleY;
    } cases[] = {
        {96, 96, 2, 4}, // a 48 x 24 picture
        {0, 0, 1, 1},   // no target: the picture's own size
        {96, 0, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.targetW << " x " << c.targetH);
        KDSpriteImageDown* sprite = addSprite(kIconUrl, c.targetW, c.targetH);
        ASSERT_TRUE(h.reply("icon_7.png", pngBytes(48, 24, 128)));

        EXPECT_EQ(sprite->getState(), State::Shown);
        EXPECT_FALSE(sprite->getSpinner()->isVisible());
        EXPECT_EQ(sprite->getSpinner()->getNumberOfRunningActions(), 0u);
        EXPECT_FALSE(sprite->getRetryMenu()->isVisible());
        EXPECT_FLOAT_EQ(sprite->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(sprite->getScaleY(), c.scaleY);
        ASSERT_NE(sprite->getTexture(), nullptr);
        // The texture keeps the picture's own width; only the node is scaled.
        EXPECT_EQ(sprite->getTexture()->pixelsWide(), 48);

        const std::string saved = h.writablePath() + "icon_7.png";
        EXPECT_EQ(sprite->getImagePath(), saved);
        const auto image = engine::Image::fromFile(saved);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), 48);
        // Alpha sits in the top byte of a pixel. It is read from the saved file, so it must have
        // survived both the decoding and the saving.
        EXPECT_EQ(image->pixels()[0] >> 24, 128u) << "the alpha channel was dropped";
        sprite->removeFromParent();
    }
}

TEST_F(KDImageDownTest, ANewDownloadReplacesTheFileAndTheShownPicture)
{
    addSprite(kIconUrl);
    ASSERT_TRUE(h.reply("icon_7.png", pngBytes(10, 10)));
    // The first sprite stays in the scene, so its 10 x 10 picture is still in use when the same
    // path is written again.
    KDSpriteImageDown* second = addSprite(kIconUrl);
    ASSERT_TRUE(h.reply("icon_7.png", pngBytes(20, 30)));

    ASSERT_NE(second->getTexture(), nullptr);
    EXPECT_EQ(second->getTexture()->pixelsWide(), 20) << "the old picture was taken from the texture cache";
    // The width above tells which picture is shown, and the height here tells which one is on
    // disk.
    EXPECT_EQ(engine::Image::fromFile(h.writablePath() + "icon_7.png")->height(), 30);
    EXPECT_EQ(downloadedFiles(), std::set<std::string>{"icon_7.png"});
}

TEST_F(KDImageDownTest, EveryFailedReplyEndsInTheRetryStateAndWritesNothing)
{
    // Each row can fail for one reason only. The 404 carries a good picture, so the status alone
    // must stop it. The cut-off PNG keeps its first 40 bytes, which hold the signature and the
    // header chunk but no complete pixel data, so reading the size is not enough to accept it.
    const struct {
        const char* name;
        long status;
        std::string body;
        bool transportFails;
    } cases[] = {
        {"HTTP 404", 404, pngBytes(4, 4), false}, {"HTTP 500", 500, "", false},
        {"connection refused", 0, "", true},      {"an HTML page", 200, "<html><body>not here</body></html>", false},
        {"an empty body", 200, "", false},        {"a cut-off PNG", 200, pngBytes(64, 64).substr(0, 40), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KDSpriteImageDown* sprite = addSprite(kIconUrl);
        // A transport failure has neither status nor body, so those two fields of its row go
        // unused.
        if (c.transportFails)
            ASSERT_TRUE(h.failRequest("icon_7.png"));
        else
            ASSERT_TRUE(h.reply("icon_7.png", c.body, c.status));
        expectFailed(sprite);
        EXPECT_EQ(sprite->getTexture(), nullptr);
        // Checked within the loop, so that a file left behind is reported under the case that
        // wrote it.
        EXPECT_TRUE(downloadedFiles().empty());
        sprite->removeFromParent();
    }
}

TEST_F(KDImageDownTest, TappingTheRetryImageDownloadsAgain)
{
    KDSpriteImageDown* sprite = addSprite(kIconUrl);
    ASSERT_TRUE(h.failRequest("icon_7.png"));
    expectFailed(sprite);

    auto* item = dynamic_cast<engine::MenuItemImage*>(sprite->getRetryMenu()->getChildren().at(0));
    ASSERT_NE(item, nullptr);
    // The pressed look of the retry image is a grey tint, 166 of 255 on each channel.
    EXPECT_EQ(item->getSelectedImage()->getColor(), engine::Color3B(166, 166, 166));
    EXPECT_TRUE(h.tap(item));

    // No frame has run since the tap, so the retry starts within the touch itself.
    expectLoading(sprite);
    h.advance(0.5f);
    // Two rotations at once would have reached about 270 degrees.
    EXPECT_NEAR(sprite->getSpinner()->getRotation(), 135, 5) << "one rotation, not two stacked";
    // The failed request is no longer pending, so the only one left is the retry's.
    ASSERT_EQ(h.http().pendingCount(), 1u);
    ASSERT_TRUE(h.reply("icon_7.png", pngBytes(8, 8)));
    EXPECT_EQ(sprite->getState(), State::Shown);
    // Unlike the pending count, this list keeps the finished requests: the failed one and its
    // retry.
    EXPECT_EQ(h.http().requests().size(), 2u);
}

TEST_F(KDImageDownTest, AUrlWithoutASafeFileNameFailsWithoutARequest)
{
    // The rows cover a URL with no slash, an empty name, the two dot names, a backslash, the
    // control characters newline and DEL, the settings file and its temporary file, another name
    // ending in .tmp, and names that begin with a dot.
    const char* const urls[] = {
        "no-slash-at-all.png",
        "http://127.0.0.1:1/images/",
        "http://127.0.0.1:1/images/.",
        "http://127.0.0.1:1/images/..",
        "http://127.0.0.1:1/images/..\\..\\evil.png",
        "http://127.0.0.1:1/images/evil\n.png",
        "http://127.0.0.1:1/images/evil\x7f.png",
        "http://127.0.0.1:1/images/UserDefault.json",
        "http://127.0.0.1:1/images/UserDefault.json.tmp",
        "http://127.0.0.1:1/images/icon.png.tmp",
        "http://127.0.0.1:1/images/.host",
        "http://127.0.0.1:1/images/.hidden.png",
    };
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        KDSpriteImageDown* sprite = addSprite(url);
        // Failed as soon as it is created: no frame and no reply come in between.
        expectFailed(sprite);
        EXPECT_EQ(h.http().requests().size(), 0u);
        // Retrying keeps refusing.
        sprite->refreshBtnCallBack(nullptr);
        expectFailed(sprite);
        // The count runs over the whole loop, so zero also covers the rows before this one.
        EXPECT_EQ(h.http().requests().size(), 0u);
        sprite->removeFromParent();
    }
    EXPECT_TRUE(downloadedFiles().empty());
}

TEST_F(KDImageDownTest, LongUrlsAndQueryStringsAreKeptWhole)
{
    // The URL is 19 + 300 + 12 + 40 = 371 characters long, so a cut at some shorter length would
    // show in the comparison below.
    const std::string longUrl = "http://127.0.0.1:1/" + std::string(300, 'd') + "/icon.png?v=" + std::string(40, '9');
    KDSpriteImageDown* sprite = addSprite(longUrl);
    ASSERT_EQ(h.http().requests().size(), 1u);
    EXPECT_EQ(h.http().requests()[0].url, longUrl);
    // The suffix is matched against the whole URL, so the end of the query finds it.
    ASSERT_TRUE(h.reply("9999", pngBytes(4, 4)));
    EXPECT_EQ(sprite->getState(), State::Shown);
    // Everything after the last slash is the file name, query included, so another value of v
    // would be saved as another file.
    EXPECT_EQ(downloadedFiles(), std::set<std::string>{"icon.png?v=" + std::string(40, '9')});
}

TEST_F(KDImageDownTest, PicturesAreShownUpToTheirSizeLimitsAndFailPastThem)
{
    // A picture padded after its end to exactly `bytes` bytes; decoders stop at the end.
    const auto paddedTo = [](size_t bytes) {
        std::string png = pngBytes(4, 4);
        // `bytes` must be more than the small PNG takes; a lower number would cut the picture
        // instead of padding it.
        png.resize(bytes, '\0');
        return png;
    };
    constexpr size_t maxBytes = KDImageDownload::kMaxPictureBytes;
    // The pairs sit on either side of each limit: 2048 x 2048 is 4194304 pixels, exactly the
    // maximum, and one more column adds 2048.
    const struct {
        const char* name;
        std::string body;
        State state;
    } cases[] = {
        {"2048 x 2048 pixels", pngBytes(2048, 2048), State::Shown},
        {"2049 x 2048 pixels", pngBytes(2049, 2048), State::Failed},
        {"a file at the byte limit", paddedTo(maxBytes), State::Shown},
        {"a file one byte past it", paddedTo(maxBytes + 1), State::Failed},
    };
    // The pixel rows are written out as numbers, so a changed limit must stop the build until they
    // are changed too. The byte rows follow their constant by themselves.
    static_assert(KDImageDownload::kMaxPicturePixels == 2048 * 2048);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KDSpriteImageDown* sprite = addSprite(kIconUrl);
        // True for the oversized bodies as well: the transport delivers them, and the widget is
        // what turns them down.
        ASSERT_TRUE(h.reply("icon_7.png", c.body));
        EXPECT_EQ(sprite->getState(), c.state);
        sprite->removeFromParent();
    }
}

namespace {

// Holds the picture worker on a job of its own until released, so a test can
// see what the engine thread does while a picture is still being decoded.
class HeldPictureWorker {
public:
    HeldPictureWorker()
    {
        // The job uses this object's members, so the object must not go before the job ends; the
        // destructor sees to that through `release`.
        engine::pictureWorker().run([this] {
            std::unique_lock lock(m_mutex);
            // The flag is tested before sleeping, so a release that comes before the job has
            // started is not missed.
            m_changed.wait(lock, [this] { return m_released; });
        });
    }
    // Frees the worker even when a failed ASSERT leaves the test early. After an explicit release
    // it finds the flag set and nothing left to wait for.
    ~HeldPictureWorker() { release(); }
    void release()
    {
        {
            // The lock ends with this inner block. Held any longer, it would keep the job from
            // waking up, and the wait for an idle worker would never return.
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
        engine::pictureWorker().waitUntilIdle();
        // Hands over the finished pictures on the calling thread, so the widgets have their new
        // state when this returns.
        engine::engineThreadQueue().runPending();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
};

} // namespace

TEST_F(KDImageDownTest, FramesRunOnWhileAPictureIsDecodedOffTheEngineThread)
{
    KDSpriteImageDown* sprite = addSprite(kIconUrl);
    HeldPictureWorker held;
    // Answers the transport directly, because `h.reply` waits for an idle worker and would hang
    // while it is held.
    ASSERT_TRUE(h.http().answer(*h.http().findPending("icon_7.png"), 200, pngBytes(64, 32)));
    // The first of these frames delivers the reply; the rest, up to half a second in all, show
    // that the engine does not wait for the picture.
    for (int i = 0; i < 30; ++i)
        h.frame();
    expectLoading(sprite); // the spinner turns while the picture waits its turn
    EXPECT_TRUE(downloadedFiles().empty());

    held.release();
    // The release has already run the queued result, so no further frame is needed.
    EXPECT_EQ(sprite->getState(), State::Shown);
    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getTexture()->pixelsWide(), 64);
    EXPECT_EQ(downloadedFiles(), std::set<std::string>{"icon_7.png"});
}

// Three widgets lose interest in a picture that is already on its way: one is stopped, one is
// destroyed and one begins a new download. When the worker is let go, none of the three old
// pictures may arrive.
TEST_F(KDImageDownTest, APictureStillOnTheWorkerReachesNobodyOnceStoppedOrGone)
{
    KDSpriteImageDown* stopped = addSprite(kIconUrl);
    KDSpriteImageDown* gone = addSprite("http://127.0.0.1:1/images/apps/icon_8.png");
    KDSpriteImageDown* restarted = addSprite("http://127.0.0.1:1/images/apps/icon_9.png");
    {
        // The end of this block lets the worker go and runs its results, so the checks after it
        // see what the late pictures did.
        HeldPictureWorker held;
        for (const char* name : {"icon_7.png", "icon_8.png", "icon_9.png"})
            ASSERT_TRUE(h.http().answer(*h.http().findPending(name), 200, pngBytes(8, 8)));
        // Passes all three replies on, so that their pictures are queued behind the held job
        // before the widgets change.
        h.frame();
        stopped->stopResponseCallBack();
        gone->removeFromParent();
        // Removal alone may leave the sprite alive in the autorelease pool. Draining it destroys
        // the sprite while its picture is still queued, and `gone` must not be used from here on.
        engine::AutoreleasePool::current().drain();
        // Sends a second request for the same URL, so the picture still on the worker belongs to
        // the first.
        restarted->start();
    }
    expectLoading(stopped);
    EXPECT_EQ(stopped->getTexture(), nullptr);
    expectLoading(restarted);
    EXPECT_TRUE(restarted->getTexture() == nullptr);
    ASSERT_TRUE(h.reply("icon_9.png", pngBytes(9, 9)));
    EXPECT_EQ(restarted->getState(), State::Shown);
    // The old picture was 8 pixels wide and the new one is 9, which tells them apart.
    EXPECT_EQ(restarted->getTexture()->pixelsWide(), 9);
}

TEST_F(KDImageDownTest, AReplyAfterStopResponseCallBackChangesNothing)
{
    KDSpriteImageDown* sprite = addSprite(kIconUrl);
    sprite->stopResponseCallBack();
    // Stopping does not withdraw the request: it is still pending and can be answered.
    ASSERT_TRUE(h.reply("icon_7.png", pngBytes(8, 8)));

    expectLoading(sprite);
    EXPECT_EQ(sprite->getTexture(), nullptr);
    EXPECT_TRUE(downloadedFiles().empty());
    // The client must finish with the request even though nobody takes its reply.
    EXPECT_EQ(engine::HttpClient::getInstance()->requestsInFlight(), 0u);
}

TEST_F(KDImageDownTest, AReplyAfterTheWidgetIsGoneReachesNobody)
{
    addSprite(kIconUrl)->removeFromParent();
    // Makes sure the widget is destroyed, not just out of the scene, before the reply comes.
    engine::AutoreleasePool::current().drain();
    ASSERT_TRUE(h.reply("icon_7.png", pngBytes(8, 8)));
    EXPECT_TRUE(downloadedFiles().empty());
}

namespace {

// The two lists grow together, so an index names the same event in both.
struct RecordingButtonDelegate : KDButtonImageDownDelegate {
    void onKDButtonImageDownTouchEvent(engine::Ref* sender, engine::Button::TouchEventType phase) override
    {
        senders.push_back(sender);
        phases.push_back(phase);
    }
    std::vector<engine::Ref*> senders;
    std::vector<engine::Button::TouchEventType> phases;
};

} // namespace

TEST_F(KDImageDownTest, TheButtonPassesTouchesToItsDelegateOnlyOnceShown)
{
    RecordingButtonDelegate delegate;
    KDButtonImageDown* button = KDButtonImageDown::create(kIconUrl, 720, 1200, 720, 1200, true);
    button->setDelegate(&delegate);
    button->setPosition(360, 640);
    m_layer->addChild(button);
    EXPECT_EQ(button->getState(), State::Loading);
    EXPECT_EQ(button->getContentSize(), engine::Size(720, 1200));

    // While loading, the button does not even claim the touch, although the point lies within its
    // area.
    EXPECT_FALSE(h.tap(engine::Vec2(100, 100)));
    EXPECT_TRUE(delegate.phases.empty());

    ASSERT_TRUE(h.reply("icon_7.png", pngBytes(360, 600)));
    EXPECT_EQ(button->getState(), State::Shown);
    // The 360 x 600 picture fills the 720 x 1200 target at twice its size.
    EXPECT_FLOAT_EQ(button->getScaleX(), 2);
    EXPECT_FLOAT_EQ(button->getScaleY(), 2);
    // The picture's size and the scale cancel out, so the area on screen is what it was while
    // loading.
    EXPECT_EQ(button->getWorldBoundingBox().size, engine::Size(720, 1200));

    EXPECT_TRUE(h.tap(engine::Vec2(100, 100)));
    // One tap makes two events, its start and its end, both passed on without a frame.
    ASSERT_EQ(delegate.phases.size(), 2u);
    EXPECT_EQ(delegate.phases[0], engine::Button::TouchEventType::Began);
    EXPECT_EQ(delegate.phases[1], engine::Button::TouchEventType::Ended);
    EXPECT_EQ(delegate.senders[0], button);
}

TEST_F(KDImageDownTest, TheButtonsPressedImageIsThePictureOnlyWhenAskedFor)
{
    for (const bool pressedUsesImage : {true, false}) {
        SCOPED_TRACE(pressedUsesImage);
        KDButtonImageDown* button = KDButtonImageDown::create(kIconUrl, 108, 108, 108, 108, pressedUsesImage);
        button->setPosition(360, 640);
        m_layer->addChild(button);
        ASSERT_TRUE(h.reply("icon_7.png", pngBytes(54, 54)));

        int pictures = 0;
        // Each comparison adds 1 when the child was made from the saved file, so this counts the
        // images that use the picture.
        for (engine::Node* child : button->getChildren())
            pictures += child->getImagePath() == h.writablePath() + "icon_7.png";
        // The pressed image accounts for the difference: with the flag off, one child fewer
        // carries the picture.
        EXPECT_EQ(pictures, pressedUsesImage ? 3 : 2);
        button->removeFromParent();
    }
}

TEST_F(KDImageDownTest, TheButtonFailsLikeTheSpriteAndRetries)
{
    KDButtonImageDown* button = KDButtonImageDown::create(kIconUrl, 118, 118, 118, 118, false);
    button->setPosition(360, 640);
    m_layer->addChild(button);
    // The reply comes with the usual status 200, so it is the decoding of the text that fails.
    ASSERT_TRUE(h.reply("icon_7.png", "not a picture"));
    EXPECT_EQ(button->getState(), State::Failed);
    EXPECT_TRUE(button->getRetryMenu()->isVisible());

    // The retry image takes touches although the button itself has no picture to show yet.
    EXPECT_TRUE(h.tap(button->getRetryMenu()->getChildren().at(0)));
    EXPECT_EQ(button->getState(), State::Loading);
    ASSERT_TRUE(h.reply("icon_7.png", pngBytes(59, 59)));
    EXPECT_EQ(button->getState(), State::Shown);
}

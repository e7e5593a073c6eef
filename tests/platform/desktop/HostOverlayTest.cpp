// The Java activity's own windows over the game: what the overlay shows for
// the host's state, which touches it takes, and what its buttons answer.

#include "app/JavaBridge.h"
#include "app/KDEnvironment.h"
#include "engine/base/TaskQueue.h"
#include "engine/render/Canvas.h"
#include "engine/scene/Director.h"
#include "platform/desktop/HostOverlay.h"
#include "platform/host/Host.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Element = HostOverlay::Element;

// Puts a HostOverlay over a real Host. Tests change the host's state through bridge methods, call
// update() so the overlay picks it up, and then touch or press back. The task queue is never run
// here, so credits and purchases that the host posts do not reach the game.
class HostOverlayTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the host already exists when the bridge is
    // given its pointer.
    HostOverlayTest()
    {
        engine::engineThreadQueue().clear();
        JavaBridge::setActivity(host.get());
    }
    // The body runs before the members are destroyed, so the bridge lets go of the host while it
    // is still alive.
    ~HostOverlayTest() override
    {
        JavaBridge::setActivity(nullptr);
        engine::engineThreadQueue().clear();
        engine::Director::getInstance().reset();
        KDEnvironment::releaseInstance();
    }

    // Goes straight to the host, past KDEnvironment. A failed ASSERT in a helper ends only the
    // helper; the test itself runs on.
    void call(const JniMethod& method, std::vector<JniArgument> args = {})
    {
        ASSERT_TRUE(host->callStaticVoidMethod(JavaBridge::kActivityClass, method, args));
    }
    // The arguments are title, message, confirm caption, cancel caption and tag. An empty cancel
    // caption makes a dialog with one button.
    void openDialog(int tag, const std::string& cancel)
    {
        call(JavaBridge::kShowAlertDialog,
             {std::string("알림"), std::string("계속할까요?"), std::string("확인"), cancel, tag});
    }
    // A whole press on one spot. The overlay has to claim the touch, so this does not suit points
    // that fall through to the game.
    void tap(engine::Vec2 point)
    {
        ASSERT_TRUE(overlay.touchBegan(point));
        overlay.touchEnded(point);
    }
    static engine::Vec2 centre(const engine::Rect& rect) { return {rect.midX(), rect.midY()}; }

    std::unique_ptr<Host> makeHost()
    {
        HostOptions options;
        // A given id keeps the tests from depending on a profile left in the directory, which they
        // all share.
        options.memberId = "overlay-test";
        options.dataDir = (std::filesystem::temp_directory_path() / "host-overlay-test").string() + "/";
        return std::make_unique<Host>(options, [this] { return clock; });
    }

    double clock = 0;
    // Declaration order matters: the overlay keeps a reference to the host, so the host must be
    // built before it and destroyed after it.
    std::unique_ptr<Host> host = makeHost();
    HostOverlay overlay{*host};
};

TEST_F(HostOverlayTest, DialogButtonsAnswerTheNewestDialogWithItsTag)
{
    openDialog(11, "취소");
    openDialog(12, "취소");
    // update() returns true when what is shown has changed and false when it is as before.
    EXPECT_TRUE(overlay.update(0));
    EXPECT_TRUE(overlay.modal());
    const auto layout = HostOverlay::layoutDialog(host->dialogs().open().back());
    ASSERT_TRUE(layout.cancel);

    tap(centre(*layout.cancel));
    ASSERT_EQ(host->dialogs().open().size(), 1u);
    EXPECT_EQ(host->log().back().method, "NativeJniAlertDialogCancel");
    EXPECT_EQ(std::get<int>(host->log().back().args[0]), 12);
    EXPECT_TRUE(overlay.update(0)) << "the older dialog is shown now";

    // The layout was worked out for dialog 12 but fits 11 as well, because both carry the same
    // texts.
    tap(centre(layout.confirm));
    EXPECT_TRUE(host->dialogs().empty());
    EXPECT_EQ(host->log().back().method, "NativeJniAlertDialogDone");
    EXPECT_EQ(std::get<int>(host->log().back().args[0]), 11);
    overlay.update(0);
    EXPECT_FALSE(overlay.visible());
    EXPECT_FALSE(overlay.update(0)) << "nothing changed since";
}

TEST_F(HostOverlayTest, ATouchActsOnlyWhenItEndsOnTheButtonItBeganOn)
{
    openDialog(3, "취소");
    overlay.update(0);
    const auto layout = HostOverlay::layoutDialog(host->dialogs().open().back());

    // Pressing confirm and letting go over cancel must trigger neither of them.
    ASSERT_TRUE(overlay.touchBegan(centre(layout.confirm)));
    overlay.touchEnded(centre(*layout.cancel));
    ASSERT_TRUE(overlay.touchBegan(engine::Vec2(5, 5))); // the dimmed backdrop keeps it from the game
    overlay.touchEnded(centre(layout.confirm));
    EXPECT_EQ(host->dialogs().open().size(), 1u);
}

TEST_F(HostOverlayTest, OneButtonDialogsSpanTheCardAndIgnoreTheBackKey)
{
    openDialog(4, "");
    overlay.update(0);
    const auto layout = HostOverlay::layoutDialog(host->dialogs().open().back());
    EXPECT_FALSE(layout.cancel);
    EXPECT_EQ(layout.confirm.size.width, layout.card.size.width);

    // True means the key was taken, not that something closed: without a cancel button there is no
    // answer to give, so the dialog stays.
    EXPECT_TRUE(overlay.backPressed()) << "the game must not hear a back press under a dialog";
    EXPECT_EQ(host->dialogs().open().size(), 1u);

    openDialog(5, "취소");
    overlay.update(0);
    EXPECT_TRUE(overlay.backPressed());
    // The newer dialog has a cancel button, and there the back key answers as that button would,
    // with tag 5.
    EXPECT_EQ(host->log().back().method, "NativeJniAlertDialogCancel");
    EXPECT_EQ(std::get<int>(host->log().back().args[0]), 5);
}

TEST_F(HostOverlayTest, LongMessagesKeepTheButtonsOnTheScreen)
{
    // A message far too long for the screen: the card must still fit within 0 to 1280, and the
    // message keeps some height instead of being squeezed out.
    HostDialog dialog{1, "제목", std::string(4000, 'x'), "확인", "취소"};
    const auto layout = HostOverlay::layoutDialog(dialog);
    EXPECT_GE(layout.card.minY(), 0);
    EXPECT_LE(layout.card.maxY(), 1280);
    EXPECT_GT(layout.message.size.height, 0);
}

TEST_F(HostOverlayTest, BannerTakesOnlyTheTouchesThatLandOnIt)
{
    call(JavaBridge::kShowAdBanner, {true});
    EXPECT_TRUE(overlay.update(0));
    EXPECT_TRUE(overlay.visible());
    EXPECT_FALSE(overlay.modal());
    EXPECT_EQ(overlay.elementAt({360, HostOverlay::kBannerHeight / 2}), Element::Banner);
    // A banner is visible without being modal: a touch in the middle of the screen and the back
    // key are both left to the game.
    EXPECT_FALSE(overlay.touchBegan({360, 640}));
    EXPECT_FALSE(overlay.backPressed());

    call(JavaBridge::kShowAdBanner, {false});
    EXPECT_TRUE(overlay.update(0));
    EXPECT_FALSE(overlay.visible());
}

TEST_F(HostOverlayTest, FullScreenAdCardClosesByItsButtonOrTheBackKey)
{
    call(JavaBridge::kShowFullBanner);
    overlay.update(0);
    EXPECT_FALSE(overlay.modal()) << "no ad was loaded, so none shows";

    for (const bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "close button");
        // Each showing uses up the loaded ad, so every round has to load another.
        call(JavaBridge::kAdmobInterstitialLoad);
        call(JavaBridge::kShowFullBanner);
        EXPECT_TRUE(overlay.update(0));
        EXPECT_TRUE(overlay.modal());
        // The middle of the ad is backdrop, not a button; the touch is kept from the game without
        // being an answer.
        EXPECT_EQ(overlay.elementAt({360, 640}), Element::Backdrop);
        if (byBackKey)
            EXPECT_TRUE(overlay.backPressed());
        else
            tap(centre(HostOverlay::adCloseRect()));
        EXPECT_TRUE(overlay.update(0));
        EXPECT_FALSE(overlay.modal());
    }
}

TEST_F(HostOverlayTest, PurchaseSheetAndOfferCardsWaitForTheirButtons)
{
    struct Case {
        const JniMethod& method;
        int argument;
        bool confirm;
    };
    // A purchase and an offer, each once confirmed and once cancelled. Either answer must close
    // the sheet.
    const Case cases[] = {
        {JavaBridge::kShowInApp, 2, true},
        {JavaBridge::kShowInApp, 0, false},
        {JavaBridge::kShowOffer, 1, true},
        {JavaBridge::kShowOffer, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method.name);
        host->clearLog();
        call(c.method, {c.argument});
        EXPECT_TRUE(overlay.update(0));
        EXPECT_TRUE(overlay.modal());
        // newest() is dereferenced here, so the call above must have opened a sheet.
        const auto layout = HostOverlay::layoutStoreSheet(*host->storeSheets().newest());
        EXPECT_EQ(overlay.elementAt(centre(layout.card)), Element::Backdrop);
        tap(centre(c.confirm ? layout.confirm : layout.cancel));
        EXPECT_TRUE(overlay.update(0));
        EXPECT_FALSE(overlay.modal());
        EXPECT_TRUE(host->storeSheets().empty());
    }
    // The back key leaves a sheet without buying.
    call(JavaBridge::kShowInApp, {4});
    overlay.update(0);
    EXPECT_TRUE(overlay.backPressed());
    EXPECT_TRUE(host->storeSheets().empty());
}

TEST_F(HostOverlayTest, DrawsTheDialogOverTheGameFrame)
{
    // The canvas has the size of the design, so a design point maps to one pixel with only its y
    // turned over. The plain red makes both the white card and the dimming easy to tell apart.
    engine::Canvas frame(720, 1280);
    frame.clear(engine::Color4B(200, 0, 0, 255));
    openDialog(1, "취소");
    overlay.update(0);
    overlay.draw(frame);

    const auto layout = HostOverlay::layoutDialog(host->dialogs().open().back());
    const auto pixel = [&frame](engine::Vec2 design) {
        return frame.pixelAt(static_cast<int>(design.x), 1280 - static_cast<int>(design.y));
    };
    // Four units in from the corner, clear of the card's edge. The frame has no green, so a green
    // of 255 can only come from the card.
    const engine::Color4B corner = pixel({layout.card.minX() + 4, layout.card.maxY() - 4});
    EXPECT_EQ(corner.r, 255);
    EXPECT_EQ(corner.g, 255) << "the card is white";
    const engine::Color4B outside = pixel({10, 10});
    EXPECT_LT(outside.r, 200) << "the game is dimmed around the card";
    // Above 0 and below 200: the red is darkened but still shows through.
    EXPECT_GT(outside.r, 0);
    EXPECT_EQ(outside.a, 255);

    // The captions are drawn: the confirm button is not a plain white rectangle.
    const int y = 1280 - static_cast<int>(layout.confirm.midY());
    // Scans the middle row of the button for one dark pixel. Neither white nor the frame's
    // undimmed red of 200 falls below 128, so a hit points to lettering.
    bool inked = false;
    for (int x = static_cast<int>(layout.confirm.minX()); x < static_cast<int>(layout.confirm.maxX()); ++x)
        inked = inked || frame.pixelAt(x, y).r < 128;
    EXPECT_TRUE(inked);
}

} // namespace

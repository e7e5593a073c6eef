/*
 * Opens the free-coin layer and the shop over a stage map or question scene and checks their
 * screen codes, layout, buttons and timing. Opening a layer sets its code and switches the host's
 * buttons off; closing it brings both back. A tap on an offer or a pack rests the layer's menu and
 * the back key for one second, and the native request goes out during that rest. The tests
 * therefore advance the clock in steps placed just before or after those moments.
 */
#include "coins/CoinSceneTest.h"

#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"

namespace {

class CoinLayersTest : public CoinSceneTest {};

// The scene tag of a host and the screen codes expected there: with no overlay, under the
// free-coin layer, under its house offerwall and under the shop.
struct HostCodes {
    int sceneTag;
    int plain;
    int freeCoins;
    int offerwall;
    int shop;
};
const HostCodes kHosts[] = {{2001, 2001, 2002, 2004, 2003}, {3001, 3001, 3003, 3006, 3004}};

TEST_F(CoinLayersTest, TheFreeCoinLayerAndItsHouseOfferwallSetAndRestoreTheScreenCodes)
{
    for (const HostCodes& c : kHosts) {
        SCOPED_TRACE(c.sceneTag);
        engine::Node* host = openHost(c.sceneTag);
        h.activity().calls.clear();
        ASSERT_TRUE(h.tap(findByImage(host, kFreeButton)));
        OfferLayer* offer = offerLayer(c.sceneTag);
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(offer->getLocalZOrder(), 2147483647);
        EXPECT_EQ(screen(), c.freeCoins);
        // The point check is not sent over the plain question screen, only once the layer's code is set.
        EXPECT_EQ(h.activity().count("JniOfferWallPointCheck"), 1);
        // The host's own buttons are off under the layer.
        h.tap(findByImage(host, kShopButton));
        EXPECT_EQ(shop(c.sceneTag), nullptr);

        ASSERT_TRUE(h.tap(item(offer->getMenu(), 3)));
        ASSERT_NE(offer->getKDOfferwallLayer(), nullptr);
        // The tag is the free-coin code, not the offerwall's own: 2002 on the stage map while the
        // screen code is 2004.
        EXPECT_EQ(offer->getKDOfferwallLayer()->getTag(), c.freeCoins);
        EXPECT_EQ(screen(), c.offerwall);
        // The layer beneath is switched off while the house offerwall covers it.
        EXPECT_FALSE(offer->getMenu()->isEnabled());
        h.back(); // does nothing over the house offerwall
        EXPECT_NE(offer->getKDOfferwallLayer(), nullptr);

        ASSERT_TRUE(h.reply("KiteDawn/KDOfferwall.jsp", R"({"result":1,"ListArray":[]})"));
        offer->getKDOfferwallLayer()->btnCloseCallBack(nullptr);
        EXPECT_EQ(offer->getKDOfferwallLayer(), nullptr);
        EXPECT_EQ(screen(), c.freeCoins);
        EXPECT_TRUE(offer->getMenu()->isEnabled());

        h.back(); // closes the free-coin layer like its close button
        EXPECT_EQ(offerLayer(c.sceneTag), nullptr);
        EXPECT_EQ(screen(), c.plain);
        // Returning to the stage map's plain code sends the check a second time; returning to the
        // question scene's does not, so 3001 stays at 1.
        EXPECT_EQ(h.activity().count("JniOfferWallPointCheck"), c.plain == 3001 ? 1 : 2);

        // The host's buttons work again.
        ASSERT_TRUE(h.tap(findByImage(host, kShopButton)));
        ASSERT_NE(shop(c.sceneTag), nullptr);
        EXPECT_EQ(screen(), c.shop);
        h.back();
        EXPECT_EQ(shop(c.sceneTag), nullptr);
        EXPECT_EQ(screen(), c.plain);
    }
}

TEST_F(CoinLayersTest, FreeCoinLayerLayout)
{
    // Overrides the price of 300 that the fixture sets, and must come before the layer is built.
    MemberInfo::KDOfferwallPrice = 0;
    engine::Node* host = openHost(2001);
    h.tap(findByImage(host, kFreeButton));
    OfferLayer* offer = offerLayer(2001);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getOpacity(), 220);
    struct Expect {
        size_t index;
        const char* image;
        float anchorX, anchorY, x, y;
    };
    const engine::Node* background = offer->getMenu()->getParent();
    // The three offer buttons are anchored at their bottom centre, so this x centres them on the
    // background whatever their image width.
    const float middle = background->getContentSize().width / 2;
    const Expect cases[] = {
        {0, "images/offer/offer_close_btn_n.png", 0, 0, 472, 437},
        {1, "images/offer/offer_offer_btn_n.png", 0.5f, 0, middle, 186},
        {2, "images/offer/offer_vedio_btn_n.png", 0.5f, 0, middle, 52},
        {3, "images/offer/offer_kdoffer_btn_n.png", 0.5f, 0, middle, 320},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.image);
        engine::MenuItem* button = item(offer->getMenu(), c.index);
        EXPECT_EQ(button->getImagePath(), c.image);
        EXPECT_EQ(button->getAnchorPoint(), engine::Vec2(c.anchorX, c.anchorY));
        EXPECT_EQ(button->getPosition(), engine::Vec2(c.x, c.y));
    }
    // A price the server did not send shows as 0.
    auto* price = dynamic_cast<engine::Label*>(item(offer->getMenu(), 3)->getChildren().back());
    // The label is taken as the button's last child; a null here means that the order of its
    // children has changed.
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->getString(), "무료코인 0코인 받기");
    EXPECT_EQ(price->getPosition(), engine::Vec2(90, item(offer->getMenu(), 3)->getContentSize().height / 2 - 3));
}

TEST_F(CoinLayersTest, AnOfferTapRestsEveryButtonAndTheBackKeyForOneSecond)
{
    // The kind is both the argument passed to JniShowOffer and, plus one for the close button at
    // item 0, the button's place in the menu.
    for (int kind : {OfferLayer::kOfferwall, OfferLayer::kVideo}) {
        SCOPED_TRACE(kind);
        engine::Node* host = openHost(2001);
        h.tap(findByImage(host, kFreeButton));
        OfferLayer* offer = offerLayer(2001);
        h.activity().calls.clear();
        clearSounds();

        engine::MenuItem* button = item(offer->getMenu(), 1 + static_cast<size_t>(kind));
        h.tap(button);
        // The second tap falls into the rest, so the checks below allow one sound and one request.
        h.tap(button);
        EXPECT_EQ(effects(), std::vector<std::string>{"sounds/sound_btn_click.mp3"});
        EXPECT_EQ(h.activity().count("JniShowOffer"), 0); // asked 0.1 s after the tap
        // The clock is now at 0.12 s, just past the delay of 0.1 s.
        h.advance(0.12f);
        ASSERT_EQ(h.activity().count("JniShowOffer"), 1);
        EXPECT_EQ(h.activity().calls.back().args, std::vector<JniArgument>{kind});

        // At 0.92 s the rest still holds, so the back key, the close callback and a tap on the
        // close button must all leave the layer open.
        h.advance(0.8f);
        h.back();
        offer->btnCloseCallBack(nullptr);
        h.tap(item(offer->getMenu(), 0));
        EXPECT_EQ(offerLayer(2001), offer);
        EXPECT_FALSE(offer->getMenu()->isEnabled());
        // At 1.02 s the second is over and the menu works again.
        h.advance(0.1f);
        EXPECT_TRUE(offer->getMenu()->isEnabled());
        EXPECT_EQ(h.activity().count("JniShowOffer"), 1);
        h.back();
        EXPECT_EQ(offerLayer(2001), nullptr);
        EXPECT_EQ(screen(), 2001);
    }
}

TEST_F(CoinLayersTest, ClosingDuringTheRestLeavesNoTimerBehind)
{
    engine::Node* host = openHost(3001);
    h.tap(findByImage(host, kShopButton));
    InAppLayer* shopLayer = shop(3001);
    // Starts the one-second rest, so its timer is still pending when the scene is replaced.
    h.tap(item(shopLayer->getMenu(), 1));
    // The scene goes away within the second; its layers' timers go with it.
    engine::Director::getInstance().replaceScene(StageScene::createScene(StageScene::kEntryPlain));
    // Longer than the rest, so a timer that outlived its layer would fire here.
    h.advance(1.5f);
    EXPECT_NE(h.layer<StageScene>(2001), nullptr);
}

TEST_F(CoinLayersTest, ShopPacksHangInACentredColumnAndATapBuysOnePack)
{
    engine::Node* host = openHost(2001);
    h.tap(findByImage(host, kShopButton));
    InAppLayer* shopLayer = shop(2001);
    ASSERT_NE(shopLayer, nullptr);
    EXPECT_EQ(shopLayer->getOpacity(), 190);
    engine::Menu* menu = shopLayer->getMenu();
    // The close button and five packs.
    ASSERT_EQ(menu->getChildrenCount(), 6u);
    EXPECT_EQ(item(menu, 0)->getImagePath(), "images/notice_image_dialog_close_btn_n.png");
    // The close button sits 14 units in from the top right corner of a 720 by 1280 area.
    EXPECT_EQ(item(menu, 0)->getPosition(), engine::Vec2(720 - 14, 1280 - 14));
    // Carries the lower edge of one pack to the next pass; the first pass sets it before it is
    // read.
    float bottomAbove = 0;
    for (size_t pack = 1; pack <= 5; ++pack) {
        SCOPED_TRACE(pack);
        engine::MenuItem* button = item(menu, pack);
        EXPECT_EQ(button->getImagePath(), "images/shop/shop_" + std::to_string(pack) + "_btn_n.png");
        EXPECT_EQ(button->getAnchorPoint(), engine::Vec2(0.5f, 1));
        EXPECT_FLOAT_EQ(button->getPositionX(), 360);
        // With the anchor at the top centre, the y position is the upper edge. The first pack's
        // lower edge is at 1280 - 341 = 939, so the second must start at 939 - 26 = 913.
        const float top = button->getPositionY();
        const float bottom = top - button->getContentSize().height;
        if (pack == 1)
            EXPECT_FLOAT_EQ(bottom, 1280 - 341);
        else
            EXPECT_FLOAT_EQ(top, bottomAbove - 26);
        bottomAbove = bottom;
    }

    h.activity().calls.clear();
    h.tap(item(menu, 3));
    // Ignored because the tap before it started the rest: one request goes out, for the first pack
    // tapped.
    h.tap(item(menu, 4));
    h.advance(0.2f);
    ASSERT_EQ(h.activity().count("JniShowInApp"), 1);
    // The pack argument counts from zero, so menu item 3 sends 2.
    EXPECT_EQ(h.activity().calls.back().args, std::vector<JniArgument>{2});
    h.back();
    EXPECT_EQ(shop(2001), shopLayer);
    // 0.2 + 0.85 = 1.05 s since the first tap, so the next one is accepted.
    h.advance(0.85f);
    h.tap(item(menu, 4));
    h.advance(0.2f);
    EXPECT_EQ(h.activity().count("JniShowInApp"), 2);
    // The shop stays open during and after a purchase.
    EXPECT_EQ(shop(2001), shopLayer);
}

TEST_F(CoinLayersTest, TheWaitOverlayOfAPurchaseSwitchesTheShopsButtons)
{
    engine::Node* host = openHost(2001);
    h.tap(findByImage(host, kShopButton));
    InAppLayer* shopLayer = shop(2001);
    // Stands for the native side starting a purchase. Showing the overlay disables the open shop's
    // menu, and hiding it must undo both.
    NativeJniInAppShowProgress();
    EXPECT_FALSE(shopLayer->getMenu()->isEnabled());
    EXPECT_NE(host->getChildByTag(KDEnvironment::kProgressTag), nullptr);
    NativeJniInAppHideProgress();
    EXPECT_TRUE(shopLayer->getMenu()->isEnabled());
    EXPECT_EQ(host->getChildByTag(KDEnvironment::kProgressTag), nullptr);
}

} // namespace

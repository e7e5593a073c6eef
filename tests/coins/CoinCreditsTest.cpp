#include "coins/CoinSceneTest.h"

#include "app/KDMainLayer.h"
#include "coins/InAppCoinUpdate.h"
#include "coins/InAppLayerDelegate.h"
#include "coins/KDCoinDisplay.h"
#include "coins/OfferLayerDelegate.h"

#include "engine/scene/Scene.h"
#include "engine/scene/ui/ScrollView.h"

namespace {

class CoinCreditsTest : public CoinSceneTest {};

// Where the credit finds the player, and whether that screen's coin label
// shows the new balance at once.
struct Where {
    // Picks the host scene to open, 2001 or 3001.
    int sceneTag;
    // Written straight into the environment, so no overlay has to be opened to test its code.
    int screenCode;
    // False means the label keeps the old text even though MemberInfo::Coin has changed.
    bool refreshed;
};
const Where kWhere[] = {
    // A table laid out by hand, its comments beside their rows.
    // clang-format off
    {2001, 2001, true}, {2001, 2002, true}, {2001, 2003, true}, {2001, 2004, false},
    {3001, 3001, true}, {3001, 3002, true}, {3001, 3003, true}, {3001, 3004, true},
    {3001, 3005, false}, {3001, 3006, false},
    {2001, 1001, false}, // the main menu's code: nothing is refreshed
    // clang-format on
};

TEST_F(CoinCreditsTest, AnOfferCreditAlertsAndRefreshesTheLabelOfTheScreenShowing)
{
    for (const Where& c : kWhere) {
        SCOPED_TRACE(c.screenCode);
        // A known old balance, set before the host is built, so a label that was not refreshed
        // still reads "5".
        MemberInfo::Coin = 5;
        engine::Node* host = openHost(c.sceneTag);
        KDEnvironment::getInstance()->setCurSceneScreen(c.screenCode);
        h.activity().calls.clear();

        NativeJniOfferCoinUpdate(1000, "비디오 보상");
        const Form form = lastForm("Bright/Leaf/UpdateCoin.jsp");
        // Field values travel Base64 encoded, so the expected text is encoded the same way.
        EXPECT_EQ(form.fields.at("MemberID"), b64("member-7"));
        EXPECT_EQ(form.fields.at("Coin"), b64("1000"));
        ASSERT_TRUE(h.reply("Bright/Leaf/UpdateCoin.jsp", R"({"result":1,"Coin":1005})"));

        // The reply carries the whole new balance, not the amount added: 5 becomes 1005 because
        // the server says so.
        EXPECT_EQ(MemberInfo::Coin, 1005);
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].title, "");
        // The alert shows the credited amount without a separator, while the label below shows the
        // balance with one: 1000 against "1,005".
        EXPECT_EQ(alerts()[0].message, "비디오 보상\n1000코인 획득.");
        EXPECT_EQ(alerts()[0].confirm, "확인");
        EXPECT_EQ(alerts()[0].cancel, "");
        EXPECT_EQ(alerts()[0].tag, 0);
        EXPECT_EQ(coinLabelText(host), c.refreshed ? "1,005" : "5");
    }
}

TEST_F(CoinCreditsTest, TheLastOfTwoOfferCreditsIsAnnouncedAndAFailedOneIsSilent)
{
    openHost(2001);
    NativeJniOfferCoinUpdate(30, "첫 번째");
    NativeJniOfferCoinUpdate(50, "두 번째");
    // The reused call drops the first reply; the second reports the balance after both.
    ASSERT_TRUE(h.reply("Bright/Leaf/UpdateCoin.jsp", R"({"result":1,"Coin":130})"));
    // Neither credit is announced yet, as the first reply belongs to a request that the second
    // credit replaced.
    EXPECT_TRUE(alerts().empty());
    ASSERT_TRUE(h.reply("Bright/Leaf/UpdateCoin.jsp", R"({"result":1,"Coin":180})"));
    ASSERT_EQ(alerts().size(), 1u);
    // Title and amount both come from the second credit: the balance rose by 80 over the two, but
    // 50 is announced.
    EXPECT_EQ(alerts()[0].message, "두 번째\n50코인 획득.");

    NativeJniOfferCoinUpdate(10, "세 번째");
    // Two kinds of failure follow, a negative result in a delivered reply and a request that fails
    // outright. The alert count stays at 1 and the balance at 180 after both.
    ASSERT_TRUE(h.reply("Bright/Leaf/UpdateCoin.jsp", R"({"result":-400})"));
    NativeJniOfferCoinUpdate(10, "네 번째");
    ASSERT_TRUE(h.failRequest("Bright/Leaf/UpdateCoin.jsp"));
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_EQ(MemberInfo::Coin, 180);
}

TEST_F(CoinCreditsTest, APurchaseReportedAfterTheShopClosedIsStillCredited)
{
    MemberInfo::Coin = 7;
    engine::Node* host = openHost(3001);
    h.tap(findByImage(host, kShopButton));
    // Item 0 is the close button, so item 2 is the second pack.
    h.tap(item(shop(3001)->getMenu(), 2));
    // A tap on a pack rests the back key for one second; without this wait the shop would ignore
    // back() and stay open.
    h.advance(1.1f);
    h.back();
    ASSERT_EQ(shop(3001), nullptr);
    ASSERT_EQ(screen(), 3001);

    NativeJniInAppShowProgress();
    NativeJniInAppCoinUpdate("coin_pack_2");
    // The purchase is held outside the shop layer, which is already gone, until its reply arrives.
    EXPECT_EQ(InAppCoinUpdate::pendingCount(), 1);
    const Form form = lastForm("Bright/Leaf/UpdateCoinInApp.jsp");
    // The order is checked apart from the values, since the field map sorts its names.
    EXPECT_EQ(form.order, (std::vector<std::string>{"MemberID", "ProductId"}));
    EXPECT_EQ(form.fields.at("ProductId"), b64("coin_pack_2"));
    ASSERT_TRUE(h.reply("Bright/Leaf/UpdateCoinInApp.jsp", R"({"result":1,"Coin":337,"InAppCoin":330})"));

    EXPECT_EQ(InAppCoinUpdate::pendingCount(), 0);
    EXPECT_EQ(host->getChildByTag(KDEnvironment::kProgressTag), nullptr);
    ASSERT_EQ(alerts().size(), 1u);
    // The amount announced is InAppCoin, 330, while Coin, 337, becomes the balance: 7 + 330.
    EXPECT_EQ(alerts()[0].message, "결제완료\n330코인 획득.");
    EXPECT_EQ(coinLabelText(host), "337");
}

TEST_F(CoinCreditsTest, PurchasesAreCreditedIndependentlyAndAFailureOnlyHidesTheProgress)
{
    MemberInfo::Coin = 0;
    engine::Node* host = openHost(2001);
    KDEnvironment::getInstance()->setCurSceneScreen(2004); // under a house offerwall: no refresh
    NativeJniInAppCoinUpdate("coin_pack_1");
    NativeJniInAppCoinUpdate("coin_pack_5");
    NativeJniInAppCoinUpdate("coin_pack_9");
    // Unlike offer credits, a new purchase does not replace the one before: three reports leave
    // three waiting.
    EXPECT_EQ(InAppCoinUpdate::pendingCount(), 3);
    ASSERT_TRUE(h.reply("Bright/Leaf/UpdateCoinInApp.jsp", R"({"result":1,"Coin":100,"InAppCoin":100})"));
    ASSERT_TRUE(h.reply("Bright/Leaf/UpdateCoinInApp.jsp", R"({"result":1,"Coin":4100,"InAppCoin":4000})"));
    // The failed purchase leaves the pending count like the others but adds no alert and keeps the
    // balance at 4100.
    ASSERT_TRUE(h.reply("Bright/Leaf/UpdateCoinInApp.jsp", R"({"result":-400})"));
    EXPECT_EQ(InAppCoinUpdate::pendingCount(), 0);
    ASSERT_EQ(alerts().size(), 2u);
    EXPECT_EQ(alerts()[0].message, "결제완료\n100코인 획득.");
    EXPECT_EQ(alerts()[1].message, "결제완료\n4000코인 획득.");
    EXPECT_EQ(MemberInfo::Coin, 4100);
    // The label still shows the starting balance because code 2004 is not among the refreshed
    // ones, although the balance is 4100.
    EXPECT_EQ(coinLabelText(host), "0");

    // A purchase still waiting when the process ends is let go with the bridge.
    NativeJniInAppCoinUpdate("coin_pack_3");
    KDEnvironment::releaseInstance();
    EXPECT_EQ(InAppCoinUpdate::pendingCount(), 0);
}

} // namespace

namespace {

// The waiting room and the race as the coin layers see them: a main layer
// under its scene tag with a coin label, its buttons and the layers' owners.
class MultiSceneStandIn : public KDMainLayer,
                          public KDButtonSwitchable,
                          public OfferLayerDelegate,
                          public InAppLayerDelegate,
                          public KDCoinDisplay {
public:
    static MultiSceneStandIn* create()
    {
        auto* layer = new MultiSceneStandIn();
        return engine::finishCreate(layer, layer->init());
    }
    // Counts refreshes, so a test can tell one refresh from two, which a label text could not
    // show.
    void updateCoin() override { ++coinUpdates; }
    void buttonEnable() override { enabled = true; }
    void buttonDisable() override { enabled = false; }
    // The layer reports its own closing here. The pointer must be cleared, as the test passes it
    // back to openOn and compares it with null.
    void onOfferLayerClose() override
    {
        offer = nullptr;
        buttonEnable();
    }
    void onInAppLayerClose() override
    {
        shop = nullptr;
        buttonEnable();
    }

    // Observers only: the open layers, null while closed.
    OfferLayer* offer = nullptr;
    InAppLayer* shop = nullptr;
    int coinUpdates = 0;
    bool enabled = true;
};

// The scene tag, the screen codes of the overlays opened over it, and the z order they are opened
// with.
struct MultiCodes {
    int sceneTag, freeCoins, shop, offerwall, zOrder;
};

TEST_F(CoinCreditsTest, TheWaitingRoomAndTheRaceReachTheirCoinLayersByTheirScreenCodes)
{
    for (const MultiCodes c :
         {MultiCodes{6001, 6002, 6003, 6007, 2147418112}, MultiCodes{7001, 7002, 7003, 7007, 2147483647}}) {
        SCOPED_TRACE(c.sceneTag);
        engine::Scene* scene = engine::Scene::create();
        MultiSceneStandIn* room = MultiSceneStandIn::create();
        scene->addChild(room, 0, c.sceneTag);
        run(scene);

        // The room serves as three of the arguments. Its current layer pointer goes in and the
        // result is stored back in the same field.
        room->offer = OfferLayer::openOn(room, room, room, c.freeCoins, room->offer, c.zOrder);
        EXPECT_FALSE(room->enabled);
        h.tap(item(room->offer->getMenu(), 3));
        EXPECT_EQ(screen(), c.offerwall);
        h.back(); // nothing over the house offerwall
        ASSERT_NE(room->offer, nullptr);
        // One entry is listed, so the tap on the row with tag 0 has something to hit.
        ASSERT_TRUE(h.reply("KiteDawn/KDOfferwall.jsp", R"({"result":1,"ListArray":[{"MemberTable":"A","Type":2}]})"));
        h.tap(room->offer->getKDOfferwallLayer()->getListView()->getChildByTag(0));
        // The install check posts to the same page as the list, so the newest form is told apart
        // by its Type field.
        NativeJniInstallCheckCoinUpdate();
        EXPECT_EQ(lastForm("KiteDawn/KDOfferwall.jsp").fields.at("Type"), b64("5493"));
        ASSERT_TRUE(h.reply("KiteDawn/KDOfferwall.jsp", R"({"result":1,"Coin":10})"));
        // Closing the house offerwall returns to the free-coin code, and back() works on the
        // free-coin layer again further down.
        room->offer->getKDOfferwallLayer()->btnCloseCallBack(nullptr);
        EXPECT_EQ(screen(), c.freeCoins);
        EXPECT_EQ(room->coinUpdates, 1);

        NativeJniOfferCoinUpdate(5, "보상");
        ASSERT_TRUE(h.reply("Bright/Leaf/UpdateCoin.jsp", R"({"result":1,"Coin":15})"));
        // The counter runs on through the row: 1 after the install credit, 2 after the offer
        // credit and 3 after the purchase.
        EXPECT_EQ(room->coinUpdates, 2);
        h.back();
        EXPECT_EQ(room->offer, nullptr);
        EXPECT_TRUE(room->enabled);

        room->shop = InAppLayer::openOn(room, room, room, c.shop, room->shop, c.zOrder);
        NativeJniInAppCoinUpdate("coin_pack_1");
        ASSERT_TRUE(h.reply("Bright/Leaf/UpdateCoinInApp.jsp", R"({"result":1,"Coin":115,"InAppCoin":100})"));
        EXPECT_EQ(room->coinUpdates, 3);
        h.back();
        EXPECT_EQ(room->shop, nullptr);
        EXPECT_TRUE(room->enabled);
    }
}

} // namespace

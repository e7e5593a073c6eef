/*
 * Checks the house offerwall by playing both the server and the Java host: a tap sends a form, the
 * test answers it with canned JSON, and native callbacks are called directly. An offer passes
 * through three requests to one path (list, check, credit), and after each step the tests compare
 * the form sent, the shared KDOfferwallInfoList and MemberInfo::Coin, and the rows on screen. Rows
 * are found by index, which shifts when an offer leaves the list, so a button has to be looked up
 * again after each reply. The last test covers the separate first-download check through its
 * delegate.
 */
#include "coins/CoinSceneTest.h"

#include "coins/Sp_KDOfferwallFirstDownCheck.h"
#include "net/KDOfferwallInfo.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/ui/Button.h"
#include "engine/scene/ui/ScrollView.h"

#include <memory>

namespace {

// List, check and credit all post here and differ in the form's Type field (5491, 5492, 5493), so
// requestCount(kPath) counts the three together.
const char* const kPath = "KiteDawn/KDOfferwall.jsp";

// Builds one entry of "ListArray". The table name also ends the package name, so offer("A", 0)
// gives package org.example.A and MemberTable A. The title is pasted in unescaped, so it must hold
// no quotes or backslashes.
std::string offer(const std::string& table, int type, const std::string& title = "앱")
{
    return R"({"Num":3,"PackageName":"org.example.)" + table + R"(","IconUrl":"http://127.0.0.1:1/icon.png","Title":")"
        + title + R"(","Content":"설명","MemberTable":")" + table + R"(","Type":)" + std::to_string(type) + "}";
}

class KDOfferwallLayerTest : public CoinSceneTest {
protected:
    // The house offerwall opened over the free-coin layer of the stage map,
    // its list answered with `listReply`.
    KDOfferwallLayer* openOfferwall(const std::string& listReply)
    {
        engine::Node* host = openHost(2001);
        h.tap(findByImage(host, kFreeButton));
        m_offer = offerLayer(2001);
        h.tap(item(m_offer->getMenu(), 3));
        KDOfferwallLayer* wall = m_offer->getKDOfferwallLayer();
        // An empty listReply leaves the list request pending, which lets a test look at the
        // waiting state and answer later.
        if (!listReply.empty())
            h.reply(kPath, listReply);
        return wall;
    }

    static engine::Button* rowButton(KDOfferwallLayer* wall, int index)
    {
        // The button's tag is its row index. The result is null when the list has no such row,
        // which the tests use to prove that a row is gone.
        return dynamic_cast<engine::Button*>(wall->getListView()->getChildByTag(index));
    }
    static engine::Node* reward(KDOfferwallLayer* wall, int index)
    {
        // The reward label sits inside the button and carries the same tag. Null means either no
        // row or a button built without a reward, as for type 2; a row switched from get to check
        // keeps its label, only hidden.
        engine::Button* button = rowButton(wall, index);
        return button ? button->getChildByTag(index) : nullptr;
    }
    // World coordinates allow rows inside the scrolling container to be compared with fixed screen
    // positions.
    static float worldY(engine::Node* node) { return node->getWorldBoundingBox().midY(); }

    // Null until openOfferwall has run.
    OfferLayer* m_offer = nullptr;
};

TEST_F(KDOfferwallLayerTest, TheListShowsARowPerOfferByItsType)
{
    KDOfferwallLayer* wall = openOfferwall("");
    EXPECT_TRUE(wall->getSpinner()->isVisible());
    EXPECT_FALSE(wall->getMenu()->isEnabled());
    const Form form = lastForm(kPath);
    EXPECT_EQ(form.order, (std::vector<std::string>{"MemberID", "CurMemberTable", "Type"}));
    EXPECT_EQ(form.fields.at("CurMemberTable"), b64("BL_QUIZ_MEMBER"));
    // This Type is the request's mode, unrelated to the Type of an offer.
    EXPECT_EQ(form.fields.at("Type"), b64("5491"));

    // Type 7 stands in for a type with no case of its own.
    ASSERT_TRUE(h.reply(
        kPath, R"({"result":1,"ListArray":[)" + offer("A", 0) + "," + offer("B", 2) + "," + offer("C", 7) + "]}"));
    EXPECT_FALSE(wall->getSpinner()->isVisible());
    EXPECT_TRUE(wall->getMenu()->isEnabled());
    ASSERT_NE(wall->getListView(), nullptr);
    EXPECT_EQ(wall->getListView()->getContentSize(), engine::Size(720, 990));
    EXPECT_EQ(wall->getListView()->getPosition(), engine::Vec2(0, 126));

    struct Expect {
        int index;
        const char* image;
        bool rewardShown;
    };
    const Expect rows[] = {
        {0, "images/kdoffer/kdoffer_get_btn_n.png", true},
        {1, "images/kdoffer/kdoffer_check_btn_n.png", false},
        {2, "images/kdoffer/kdoffer_get_btn_n.png", true},
    };
    for (const Expect& row : rows) {
        SCOPED_TRACE(row.index);
        engine::Button* button = rowButton(wall, row.index);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getImagePath(), row.image);
        EXPECT_EQ(button->getPositionX(), 720 - button->getContentSize().width - 12);
        EXPECT_EQ(reward(wall, row.index) != nullptr, row.rewardShown);
        if (row.rewardShown) {
            EXPECT_EQ(static_cast<engine::Label*>(reward(wall, row.index))->getString(), "+300");
        }
        // Icons and buttons share one parent, so icon tags start from a base of their own and the
        // index stays free for the button.
        EXPECT_NE(wall->getListView()->getChildByTag(KDOfferwallLayer::kIconTagBase + row.index), nullptr);
        // RowY counts downwards from the top of the list: 153, 306 and 459 for the three rows.
        EXPECT_EQ(KDOfferwallInfo::KDOfferwallInfoList.at(static_cast<size_t>(row.index))->RowY, 153 + 153 * row.index);
    }
    // Rows hang from the top of the list, 153 apart.
    EXPECT_FLOAT_EQ(worldY(rowButton(wall, 0)) - worldY(rowButton(wall, 1)), 153);
    // The list's top edge is at 126 + 990 = 1116, the first row's bottom at 1116 - 153 = 963, and
    // the button's middle 78 above that, at 1041.
    EXPECT_FLOAT_EQ(worldY(rowButton(wall, 0)), 126 + 990 - 153 + 78);
    ASSERT_NE(h.runningScene(), nullptr);

    // A type other than 0 and 2 shows the get button, and a tap on it asks nothing.
    const int requestsBefore = requestCount(kPath);
    // Forgets the calls made while opening, so the count below belongs to this tap alone.
    h.activity().calls.clear();
    ASSERT_TRUE(h.tap(rowButton(wall, 2)));
    EXPECT_EQ(wall->getSelectedIndex(), 2);
    EXPECT_EQ(requestCount(kPath), requestsBefore);
    EXPECT_EQ(h.activity().count("JniInstallCheck"), 0);
}

TEST_F(KDOfferwallLayerTest, LongTextsFromTheServerStayInTheirRow)
{
    // Has to be set before the layers open, because both the reward label and the free-coin button
    // are built from it.
    MemberInfo::KDOfferwallPrice = 1234567890;
    std::string longTitle;
    for (int i = 0; i < 40; ++i)
        longTitle += "아주긴";
    KDOfferwallLayer* wall = openOfferwall(R"({"result":1,"ListArray":[)" + offer("A", 0, longTitle) + "]}");
    engine::Button* button = rowButton(wall, 0);
    ASSERT_NE(button, nullptr);
    const engine::Rect buttonBox = button->getWorldBoundingBox();
    EXPECT_LE(reward(wall, 0)->getWorldBoundingBox().maxX(), buttonBox.maxX());
    // Only direct children are visited, so the reward label, a child of the button, is not held to
    // this limit; it is checked above against the button's right edge.
    for (engine::Node* child : wall->getListView()->getInnerContainer()->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child)) {
            SCOPED_TRACE(label->getString());
            EXPECT_LT(label->getWorldBoundingBox().maxX(), buttonBox.minX());
        }

    // The free-coin layer's price shrinks on its button likewise.
    auto* house = item(m_offer->getMenu(), 3);
    EXPECT_LE(house->getChildren().back()->getWorldBoundingBox().maxX(), house->getWorldBoundingBox().maxX());
}

TEST_F(KDOfferwallLayerTest, AnOfferGoesFromGetToCheckToCreditedAndTheRowsBelowMoveUp)
{
    MemberInfo::Coin = 40;
    KDOfferwallLayer* wall = openOfferwall(R"({"result":1,"ListArray":[)" + offer("A", 0) + "," + offer("B", 0) + "]}");
    engine::Node* stage = hostLayer(2001);
    const float rowOneY = worldY(rowButton(wall, 1));

    h.activity().calls.clear();
    ASSERT_TRUE(h.tap(rowButton(wall, 0)));
    Form form = lastForm(kPath);
    EXPECT_EQ(form.order, (std::vector<std::string>{"MemberID", "CurMemberTable", "IMT", "Type"}));
    // IMT carries the MemberTable of the row tapped.
    EXPECT_EQ(form.fields.at("IMT"), b64("A"));
    EXPECT_EQ(form.fields.at("Type"), b64("5492"));
    ASSERT_TRUE(h.reply(kPath, R"({"result":1,"IMT":"A"})"));
    EXPECT_EQ(rowButton(wall, 0)->getImagePath(), "images/kdoffer/kdoffer_check_btn_n.png");
    EXPECT_FALSE(reward(wall, 0)->isVisible());
    EXPECT_EQ(KDOfferwallInfo::KDOfferwallInfoList.at(0)->Type, 2);
    // Asserted rather than expected, since back() on an empty call list would be undefined.
    ASSERT_EQ(h.activity().count("JniShowAndroidMarket"), 1);
    EXPECT_EQ(h.activity().calls.back().args, std::vector<JniArgument>{std::string("org.example.A")});

    ASSERT_TRUE(h.tap(rowButton(wall, 0)));
    ASSERT_EQ(h.activity().count("JniInstallCheck"), 1);
    EXPECT_EQ(h.activity().calls.back().args, std::vector<JniArgument>{std::string("org.example.A")});
    // Plays the Java host reporting the app as installed; this callback, not the tap, is followed
    // by the credit request.
    NativeJniInstallCheckCoinUpdate();
    form = lastForm(kPath);
    EXPECT_EQ(form.order, (std::vector<std::string>{"MemberID", "CurMemberTable", "Coin", "IMT", "Type"}));
    // The form sends the price of the offer, not the member's balance of 40.
    EXPECT_EQ(form.fields.at("Coin"), b64("300"));
    EXPECT_EQ(form.fields.at("Type"), b64("5493"));
    ASSERT_TRUE(h.reply(kPath, R"({"result":1,"Coin":340})"));

    // The reply's Coin is the new balance and replaces the old one; adding it would give 380.
    EXPECT_EQ(MemberInfo::Coin, 340);
    EXPECT_EQ(h.activity().count("JniInstallAppStart"), 1);
    ASSERT_EQ(KDOfferwallInfo::KDOfferwallInfoList.size(), 1u);
    EXPECT_EQ(KDOfferwallInfo::KDOfferwallInfoList.at(0)->MemberTable, "B");
    EXPECT_EQ(rowButton(wall, 1), nullptr);
    // B was row 1 and is now row 0, so it stands one row height above its old place.
    EXPECT_FLOAT_EQ(worldY(rowButton(wall, 0)), rowOneY + 153);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].message, "무료코인\n300코인 획득.");
    // The stage map's label waits for the house offerwall to close.
    EXPECT_EQ(coinLabelText(stage), "40");
    wall->btnCloseCallBack(nullptr);
    EXPECT_EQ(coinLabelText(stage), "340");
}

TEST_F(KDOfferwallLayerTest, TheCreditGoesToTheRowTappedLast)
{
    // Both offers start as type 2, so the taps below ask for install checks instead of first-time
    // checks.
    KDOfferwallLayer* wall = openOfferwall(R"({"result":1,"ListArray":[)" + offer("A", 2) + "," + offer("B", 2) + "]}");
    h.tap(rowButton(wall, 1));
    h.tap(rowButton(wall, 0));
    h.tap(rowButton(wall, 1));
    // The callback takes no argument, so the row can only come from the selection left by the last
    // tap, here row 1 with table B.
    NativeJniInstallCheckCoinUpdate();
    EXPECT_EQ(lastForm(kPath).fields.at("IMT"), b64("B"));

    // Off the house offerwall's screen codes the install callback credits nothing.
    const int requests = requestCount(kPath);
    for (int code : {2001, 2002, 3006}) {
        KDEnvironment::getInstance()->setCurSceneScreen(code);
        NativeJniInstallCheckCoinUpdate();
    }
    EXPECT_EQ(requestCount(kPath), requests);
}

TEST_F(KDOfferwallLayerTest, APassedCheckMarksTheFirstOfferOfItsTableAndSwitchesTheRowTapped)
{
    KDOfferwallLayer* wall =
        openOfferwall(R"({"result":1,"ListArray":[)" + offer("A", 0) + "," + offer("A", 0, "둘") + "]}");
    h.tap(rowButton(wall, 1));
    ASSERT_TRUE(h.reply(kPath, R"({"result":1,"IMT":"A"})"));
    // The reply names only the table, which both offers share: the list entry is the first match,
    // index 0, while the button switched is the selected one, index 1.
    EXPECT_EQ(KDOfferwallInfo::KDOfferwallInfoList.at(0)->Type, 2);
    EXPECT_EQ(KDOfferwallInfo::KDOfferwallInfoList.at(1)->Type, 0);
    EXPECT_EQ(rowButton(wall, 1)->getImagePath(), "images/kdoffer/kdoffer_check_btn_n.png");
    EXPECT_EQ(rowButton(wall, 0)->getImagePath(), "images/kdoffer/kdoffer_get_btn_n.png");
}

TEST_F(KDOfferwallLayerTest, RefusalsAndFailuresOfEachMode)
{
    KDOfferwallLayer* wall = openOfferwall(R"({"result":1,"ListArray":[)" + offer("A", 0) + "," + offer("A", 0, "둘")
                                           + "," + offer("C", 0) + "]}");
    // Not a first-time user: the first offer of that table goes, the second stays.
    h.tap(rowButton(wall, 1));
    ASSERT_TRUE(h.reply(kPath, R"({"result":-300,"IMT":"A"})"));
    ASSERT_EQ(KDOfferwallInfo::KDOfferwallInfoList.size(), 2u);
    // Both offers have table A, so only the title shows which of them was removed.
    EXPECT_EQ(KDOfferwallInfo::KDOfferwallInfoList.at(0)->Title, "둘");
    EXPECT_EQ(toasts().back(), "최초 사용자가 아닙니다.");
    // The two rows left are renumbered 0 and 1, so tag 2 finds nothing.
    EXPECT_EQ(rowButton(wall, 2), nullptr);

    // Any other refusal of a check or a credit leaves the list as it was.
    h.tap(rowButton(wall, 0));
    ASSERT_TRUE(h.reply(kPath, R"({"result":-400})"));
    EXPECT_EQ(rowButton(wall, 0)->getImagePath(), "images/kdoffer/kdoffer_get_btn_n.png");
    EXPECT_EQ(toasts().back(), "통신 중 오류가 발생하였습니다. 재시도 해주세요.");
    EXPECT_TRUE(wall->getMenu()->isEnabled());
    ASSERT_EQ(KDOfferwallInfo::KDOfferwallInfoList.size(), 2u);

    // A fetch without "ListArray" keeps the previous list.
    wall->DoKDOfferwallList();
    ASSERT_TRUE(h.reply(kPath, R"({"result":1})"));
    ASSERT_EQ(KDOfferwallInfo::KDOfferwallInfoList.size(), 2u);
    EXPECT_NE(rowButton(wall, 1), nullptr);

    // A failed fetch empties the screen and offers a retry, which fetches again.
    wall->DoKDOfferwallList();
    // The request itself fails here, unlike the refusals above, which are replies with a negative
    // result.
    ASSERT_TRUE(h.failRequest(kPath));
    EXPECT_EQ(wall->getListView(), nullptr);
    EXPECT_TRUE(wall->getRetryButton()->isVisible());
    h.tap(wall->getRetryButton());
    EXPECT_FALSE(wall->getRetryButton()->isVisible());
    // An empty array is a valid list and replaces the old one, unlike a missing "ListArray"; the
    // message then takes the place of the list view.
    ASSERT_TRUE(h.reply(kPath, R"({"result":1,"ListArray":[]})"));
    auto* empty = dynamic_cast<engine::Label*>(wall->getChildByTag(KDOfferwallLayer::kEmptyMessageTag));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getString(), "광고가 없습니다.\n최초 설치 가능한 앱만 표시됩니다.");
    EXPECT_EQ(wall->getListView(), nullptr);
}

// Records both callbacks in one vector to keep their order. Failure codes are stored with 1000
// added, so -300 is recorded as 700.
class FirstDownCheckOwner : public Sp_KDOfferwallFirstDownCheckDelegate {
public:
    void onSp_KDOfferwallFirstDownCheckSuccess(int result) override { answers.push_back(result); }
    void onSp_KDOfferwallFirstDownCheckFail(int code) override { answers.push_back(1000 + code); }
    std::vector<int> answers;
};

TEST_F(KDOfferwallLayerTest, FirstDownCheckTellsAnswersFromFailures)
{
    // Declared before the call object, so it is destroyed after it and the delegate pointer stays
    // valid throughout.
    FirstDownCheckOwner owner;
    auto call = std::make_unique<Sp_KDOfferwallFirstDownCheck>();
    call->setDelegate(&owner);
    // Results 1 and -1 both arrive as answers, -300 arrives as a failure, and a body that is not
    // JSON fails with code -999.
    for (const char* reply : {R"({"result":1})", R"({"result":-1})", R"({"result":-300})", "not json"}) {
        // One object serves all four requests, each answered before the next is sent.
        call->execute("member-7", "OTHER_TABLE");
        ASSERT_TRUE(h.reply("KiteDawn/KDOfferwallFirstDownCheck.jsp", reply));
    }
    EXPECT_EQ(owner.answers, (std::vector<int>{1, -1, 1000 - 300, 1000 - 999}));
    const Form form = lastForm("KiteDawn/KDOfferwallFirstDownCheck.jsp");
    EXPECT_EQ(form.order, (std::vector<std::string>{"MemberID", "Table"}));
    EXPECT_EQ(form.fields.at("Table"), b64("OTHER_TABLE"));
}

} // namespace

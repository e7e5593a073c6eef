// The nickname box on the headless engine: its two forms, the local rules
// and their toasts, registration, the paid change, entering with the saved
// name, and the server's refusals. The box sits on a plain scene with a
// recording owner; the main menu's side is in MainSceneTest.

#include "support/SceneHarness.h"
#include "support/StoreFixtures.h"

#include "app/KDEnvironment.h"
#include "net/MemberInfo.h"
#include "start/ForbiddenWords.h"
#include "start/LoginLayer.h"

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kMemberId = "member-login";
// Registration and the paid change go to different pages. Neither path is the ending of the other,
// so bodiesTo can tell them apart by suffix.
constexpr const char* kRegisterPath = "Bright/Leaf/UpdateNickName.jsp";
constexpr const char* kChangePath = "Bright/Leaf/UpdateNickNameChange.jsp";

// The toast texts are compared whole, so a changed space or full stop in the game's wording fails
// the tests.
const char* const kEmpty = "닉네임을 입력하세요.";
const char* const kSwear = "금칙어가 포함되어 있습니다.";
const char* const kBlank = "공백을 제거해주세요.";
const char* const kSpecial = "특수문자를 제거해주세요.";
const char* const kTaken = "이미 사용중인 닉네임입니다.";
const char* const kCoinsShort = "코인이 부족합니다. 충전 후 재시도 해주세요.";
const char* const kNoAnswer = "통신 중 오류가 발생하였습니다. 재시도 해주세요.";

// Counts the calls instead of only noting them, so a success reported twice would show up as 2.
struct RecordingOwner : LoginLayerDelegate {
    void onLoginLayerSuccess() override { ++successes; }
    void onLoginLayerCancel() override { ++cancels; }
    int successes = 0;
    int cancels = 0;
};

class LoginLayerTest : public ::testing::Test {
protected:
    LoginLayerTest()
    {
        StoreFixtures::reset();
        // The member id comes from the Android side, so it is put in place before a box is opened.
        // The request bodies built by body() expect this id.
        h.activity().strings["JniGetMemberID"] = kMemberId;
    }
    ~LoginLayerTest() override { StoreFixtures::reset(); }

    // Opens the box over an empty scene for a member with `nickName` and `coins`.
    LoginLayer* open(const std::string& nickName, int coins = 100)
    {
        // Both values must be set before the box is created, because it picks its form from the
        // nickname: empty gives the single start button, any other name gives change and enter.
        MemberInfo::NickName = nickName;
        MemberInfo::Coin = coins;
        engine::Scene* scene = engine::Scene::create();
        // Replacing the scene also leaves the box of the previous round behind, which lets the
        // table tests call open() again and again.
        engine::Director::getInstance().replaceScene(scene);
        // Lets the new scene become the running one. Without this frame the box could be added to
        // the scene that is on its way out.
        h.frame();
        login = LoginLayer::create();
        // The owner is connected before the box goes on the scene, so that no callback can come
        // too early. It is a member of the fixture and outlives the box during the test.
        login->setDelegate(&owner);
        h.runningScene()->addChild(login, 2147483647);
        h.frame();
        return login;
    }

    // Types as the keyboard would: the whole new text, then done.
    void type(const std::string& text)
    {
        engine::EditBox* box = login->getEditBox();
        box->beginEditing();
        box->replaceText(text);
        box->endEditing(engine::EditBoxEndAction::Unknown);
    }

    engine::MenuItem* button(size_t index) const
    {
        // The index follows the order in the menu: with a saved name 0 is change and 1 is enter,
        // while a new member has only 0. The result is null if the child is not a menu item.
        return dynamic_cast<engine::MenuItem*>(login->getMenu()->getChildren().at(index));
    }

    // Asked of the scene: a closed box may be freed already.
    bool isOpen() const
    {
        // Searches the scene's direct children by class name and never touches the login pointer,
        // so it also works after the box has closed.
        for (engine::Node* child : h.runningScene()->getChildren())
            if (child->getClassName() == "LoginLayer")
                return true;
        return false;
    }

    // The messages of the toasts over the running scene, oldest first.
    std::vector<std::string> toasts() const
    {
        std::vector<std::string> messages;
        for (engine::Node* child : h.runningScene()->getChildren()) {
            if (child->getClassName() != "KDToast")
                continue;
            // Toasts belong at a fifth of the 1280 high screen, which is y 256. The check sits in
            // this helper so that each test reading toasts also checks their place, and a miss
            // does not stop the reading.
            EXPECT_FLOAT_EQ(child->getPositionY(), 1280.0f / 5) << "toasts of the box sit at the bottom";
            for (engine::Node* part : child->getChildren())
                if (auto* label = dynamic_cast<engine::Label*>(part))
                    messages.push_back(label->getString());
        }
        return messages;
    }
    // Lets the toasts run out (they stay 2.4 s).
    void clearToasts() { h.advance(2.5f); }

    // Collects the bodies of the recorded requests whose address ends with the path, whatever host
    // comes before it. An empty result means that nothing was sent there since the record was last
    // cleared.
    std::vector<std::string> bodiesTo(const std::string& path)
    {
        std::vector<std::string> bodies;
        for (const auto& request : h.http().requests())
            if (request.url.ends_with(path))
                bodies.push_back(request.bodyText());
        return bodies;
    }

    static std::string body(const std::string& nickName)
    {
        // The MemberID part is a fixed literal, not worked out from kMemberId, so the two have to
        // be changed together. The nickname is put in as given, with no escaping.
        return "MemberID=" + std::string("bWVtYmVyLWxvZ2lu") + "&NickName=" + nickName;
    }

    SceneHarness h;
    RecordingOwner owner;
    // A plain pointer to the box of the latest open(). The box belongs to the scene, so tests set
    // this to null once it has closed and must not use it after that.
    LoginLayer* login = nullptr;
};

} // namespace

TEST_F(LoginLayerTest, ANewMemberGetsTheNicknameBoxWithOneStartButton)
{
    open("");
    EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 1002);
    EXPECT_EQ(login->getClassName(), "LoginLayer");

    // The dimmer is the first child, so it comes before the panel. An alpha of 190 out of 255 lets
    // about a quarter of the scene behind show through.
    auto* dimmer = dynamic_cast<engine::LayerColor*>(login->getChildren().at(0));
    ASSERT_NE(dimmer, nullptr);
    EXPECT_EQ(dimmer->getFillColor(), engine::Color4B(0, 0, 0, 190));
    EXPECT_EQ(dimmer->getContentSize(), engine::Size(720, 1280));

    engine::Sprite* panel = login->getPanel();
    EXPECT_EQ(panel->getImagePath(), "images/main/main_login_bg.png");
    // The middle of the 720 by 1280 screen.
    EXPECT_EQ(panel->getPosition(), engine::Vec2(360, 640));

    engine::EditBox* box = login->getEditBox();
    EXPECT_EQ(box->getParent(), panel);
    EXPECT_EQ(box->getContentSize(), engine::Size(381, 44));
    EXPECT_EQ(box->getImagePath(), "images/main/main_login_nickname_bg.png");
    EXPECT_EQ(box->getAnchorPoint(), engine::Vec2(0, 0));
    // With the anchor at (0, 0) this is the lower left corner of the field, measured inside the
    // panel.
    EXPECT_EQ(box->getPosition(), engine::Vec2(36, 97));
    EXPECT_EQ(box->getText(), "");
    EXPECT_EQ(box->getPlaceHolder(), "입력");
    EXPECT_EQ(box->getMaxLength(), 7);
    EXPECT_EQ(box->getInputMode(), engine::EditBoxInputMode::SingleLine);
    EXPECT_EQ(box->getInputFlag(), engine::EditBoxInputFlag::Sensitive);
    EXPECT_EQ(box->getReturnType(), engine::EditBoxReturnType::Done);
    // The layer listens to its own edit box, which is how typed text gets into
    // MemberInfo::NickName.
    EXPECT_EQ(box->getDelegate(), login);

    ASSERT_EQ(login->getMenu()->getChildren().size(), 1u);
    EXPECT_EQ(login->getMenu()->getParent(), panel);
    EXPECT_EQ(button(0)->getImagePath(), "images/main/main_login_btn_n.png");
    EXPECT_EQ(button(0)->getAnchorPoint(), engine::Vec2(0.5f, 0));
    // The anchor is in the middle of the button's lower edge, so half the panel width centres it
    // whatever the width of its picture.
    EXPECT_EQ(button(0)->getPosition(), engine::Vec2(panel->getContentSize().width / 2, 15));
}

TEST_F(LoginLayerTest, AMemberWithANicknameGetsChangeAndEnterSideBySide)
{
    open("홍길동");
    EXPECT_EQ(login->getEditBox()->getText(), "홍길동");
    // The saved name is held apart from MemberInfo::NickName, because typing overwrites the latter
    // and entering has to find the old name again.
    EXPECT_EQ(login->getSavedNickName(), "홍길동");
    ASSERT_EQ(login->getMenu()->getChildren().size(), 2u);
    engine::MenuItem* change = button(0);
    engine::MenuItem* enter = button(1);
    EXPECT_EQ(change->getImagePath(), "images/main/main_login_change_btn_n.png");
    EXPECT_EQ(enter->getImagePath(), "images/main/main_login_endter_btn_n.png");
    const float half = login->getPanel()->getContentSize().width / 2;
    // Half the button's own width plus 8 puts the inner edge 8 from the panel's middle. The other
    // button mirrors this, so the gap stays 16 even if the pictures differ in width.
    EXPECT_EQ(change->getPosition(), engine::Vec2(half - change->getContentSize().width / 2 - 8, 15));
    EXPECT_EQ(enter->getPosition(), engine::Vec2(half + enter->getContentSize().width / 2 + 8, 15));
    // 16 between them.
    EXPECT_FLOAT_EQ(enter->getBoundingBox().minX() - change->getBoundingBox().maxX(), 16);
}

TEST_F(LoginLayerTest, TheLocalRulesRefuseWithOneToastAndSendNothing)
{
    // Forbidden words match anywhere in the name, so "나GM12" is refused for its middle part, and
    // they are looked for before blanks and special characters. Each refusal shows exactly one
    // toast.
    const struct {
        std::string name;
        const char* toast; // null: the name passes and is sent
    } cases[] = {
        // A table laid out by hand, its comments beside their rows.
        // clang-format off
        {"", kEmpty},
        {"홍 길동", kBlank},
        {"홍\t길동", kBlank},
        {"홍_길동", kSpecial},
        {"홍-길동", kSpecial},
        {"길동!", kSpecial},
        {"길동99", nullptr},
        {"Abc123", nullptr},
        {"GM", kSwear},
        {"나GM12", kSwear},
        {"GM7", kSwear},
        {"gm", kSwear},
        {"Gm12", nullptr}, // case-sensitive: only "GM" and "gm" are listed
        {"gM", nullptr},
        {"운영", nullptr},   // two of the three syllables of "운영자"
        {"나는운영자", kSwear},
        {" 갈보", kSwear}, // a forbidden word with its space: refused as a word, not as a blank
        {"갈보", nullptr},  // that entry needs the space before it
        {"개새끼야", kSwear},
        {"ㅅㅂ", nullptr}, // compatibility letters match only the listed pairs
        {"ㅆㅣ", kSwear},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("");
        type(c.name);
        EXPECT_EQ(MemberInfo::NickName, c.name) << "typing goes straight into the member's nickname";
        // Drops earlier requests from the record, so the checks below see only what this press of
        // the button sends.
        h.http().clearRecord();
        login->startBtnCallBack(nullptr);
        if (c.toast) {
            EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
            EXPECT_TRUE(bodiesTo(kRegisterPath).empty());
            EXPECT_TRUE(login->getMenu()->isEnabled());
        } else {
            EXPECT_TRUE(toasts().empty());
            EXPECT_EQ(bodiesTo(kRegisterPath), std::vector<std::string>{body(c.name)});
            // The menu goes off while the registration is under way, so a second press cannot send
            // it again.
            EXPECT_FALSE(login->getMenu()->isEnabled());
            EXPECT_TRUE(login->getEditBox()->isEnabled()) << "registration leaves the box editable";
            // Ends the open registration as a failure, so that it is not left over for the next
            // row. The box must survive this too, and the toast check of the next round needs
            // clearToasts() first.
            h.http().failOldest();
            h.frame();
        }
        EXPECT_TRUE(isOpen());
        clearToasts();
    }
    EXPECT_EQ(owner.successes, 0);
}

TEST_F(LoginLayerTest, TheEditBoxStopsAtSevenCharacters)
{
    open("");
    // Nine syllables go in and seven remain. The limit counts characters, not bytes: each syllable
    // takes three bytes in UTF-8, so seven bytes would hold only two of them.
    type("가나다라마바사아자");
    EXPECT_EQ(login->getEditBox()->getText(), "가나다라마바사");
    EXPECT_EQ(MemberInfo::NickName, "가나다라마바사");
}

TEST_F(LoginLayerTest, ARegisteredNicknameClosesTheBoxWithSuccess)
{
    open("");
    type("새내기");
    login->startBtnCallBack(nullptr);
    // The reply alone closes the box. Registration has no closing delay, unlike the paid change.
    ASSERT_TRUE(h.reply(kRegisterPath, R"({"result":1,"NickName":"새내기"})"));
    EXPECT_EQ(owner.successes, 1);
    EXPECT_FALSE(isOpen());
    login = nullptr;
    EXPECT_EQ(MemberInfo::NickName, "새내기");
}

TEST_F(LoginLayerTest, ARegistrationRefusalKeepsTheBoxOpenWithTheReason)
{
    // Only -100 has its own message here. Another refusal code and a reply that cannot be parsed
    // share the general one.
    const struct {
        const char* reply;
        const char* toast;
    } cases[] = {
        {R"({"result":-100})", kTaken},
        {R"({"result":-400})", kNoAnswer},
        {"not json", kNoAnswer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        open("");
        type("홍길동");
        login->startBtnCallBack(nullptr);
        ASSERT_TRUE(h.reply(kRegisterPath, c.reply));
        EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
        EXPECT_TRUE(isOpen());
        // The menu has to come back on after a refusal, otherwise the member could not try another
        // name.
        EXPECT_TRUE(login->getMenu()->isEnabled());
        EXPECT_EQ(login->getEditBox()->getText(), "홍길동") << "the typed text stays";
        EXPECT_EQ(owner.successes, 0);
        clearToasts();
    }
}

TEST_F(LoginLayerTest, AChangeIsRefusedEarlyForTheSameNameOrTooFewCoins)
{
    // The checks run locally before a request is made. Nine coins are too few, and the paid change
    // further down goes through with exactly 10. "GM" with 9 coins reports the word, not the
    // price.
    const struct {
        std::string typed;
        int coins;
        const char* toast;
    } cases[] = {
        {"홍길동", 100, "이전과 동일한 닉네임 입니다."},
        {"", 100, kEmpty},
        {"새 이름", 100, kBlank},
        {"새이름", 9, kCoinsShort},
        {"GM", 9, kSwear}, // the rules come before the price
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        open("홍길동", c.coins);
        type(c.typed);
        h.http().clearRecord();
        login->changeBtnCallBack(nullptr);
        EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
        EXPECT_TRUE(h.http().requests().empty());
        EXPECT_TRUE(login->getMenu()->isEnabled());
        EXPECT_TRUE(login->getEditBox()->isEnabled());
        clearToasts();
    }
}

TEST_F(LoginLayerTest, APaidChangeShowsTheNewNameAndClosesTwoSecondsLater)
{
    // Ten coins is the lowest balance that gets through, one above the refused 9 in the test
    // before.
    open("홍길동", 10);
    type("새이름");
    login->changeBtnCallBack(nullptr);
    EXPECT_EQ(bodiesTo(kChangePath), std::vector<std::string>{body("새이름")});
    EXPECT_FALSE(login->getMenu()->isEnabled());
    // Here the field is locked as well as the menu, so the name cannot change while it is being
    // paid for. Registration locks only the menu.
    EXPECT_FALSE(login->getEditBox()->isEnabled());

    ASSERT_TRUE(h.reply(kChangePath, R"({"result":1,"Coin":0,"NickName":"새이름"})"));
    // The balance is taken from the reply's "Coin" field, which says 0 here.
    EXPECT_EQ(MemberInfo::Coin, 0);
    EXPECT_EQ(MemberInfo::NickName, "새이름");
    EXPECT_EQ(toasts(), std::vector<std::string>{"'새이름' 닉네임 변경 완료."});

    // The two steps stand on either side of the two second wait: 1.95 is just short of it and 2.05
    // in total is just past it.
    h.advance(1.95f);
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(owner.successes, 0);
    h.advance(0.1f);
    EXPECT_EQ(owner.successes, 1);
    EXPECT_FALSE(isOpen());
    login = nullptr;
}

TEST_F(LoginLayerTest, AChangeRefusalGivesTheBoxBackWithTheReason)
{
    // The -200 row starts with 50 coins, so the local check lets it through and the server still
    // turns it down for lack of coins. The local balance does not settle the matter.
    const struct {
        const char* reply;
        const char* toast;
    } cases[] = {
        {R"({"result":-100})", kTaken},
        {R"({"result":-200})", kCoinsShort},
        {R"({"result":-500})", kNoAnswer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        open("홍길동", 50);
        type("새이름");
        login->changeBtnCallBack(nullptr);
        ASSERT_TRUE(h.reply(kChangePath, c.reply));
        EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
        EXPECT_TRUE(login->getMenu()->isEnabled());
        EXPECT_TRUE(login->getEditBox()->isEnabled());
        EXPECT_EQ(MemberInfo::Coin, 50) << "the balance is the server's; a refusal leaves it";
        EXPECT_TRUE(isOpen());
        clearToasts();
    }
    EXPECT_EQ(owner.successes, 0);
}

TEST_F(LoginLayerTest, EnteringWithTheSavedNameGoesOnAtOnce)
{
    open("홍길동");
    // The text still equals the saved name, so there is nothing to restore or announce: the owner
    // is told at once, with no toast and no wait.
    login->enterBtnCallBack(nullptr);
    EXPECT_EQ(owner.successes, 1);
    EXPECT_TRUE(toasts().empty());
    EXPECT_TRUE(h.http().requests().empty());
    login = nullptr;
}

TEST_F(LoginLayerTest, EnteringAfterTypingAnotherNameRestoresTheSavedOne)
{
    open("홍길동");
    type("딴이름");
    EXPECT_EQ(MemberInfo::NickName, "딴이름");
    // Typing has already replaced the member's nickname, so entering must put the saved one back
    // in both MemberInfo and the field before going on.
    login->enterBtnCallBack(nullptr);
    EXPECT_EQ(MemberInfo::NickName, "홍길동");
    EXPECT_EQ(login->getEditBox()->getText(), "홍길동");
    EXPECT_EQ(toasts(), std::vector<std::string>{"원래의 닉네임으로 접속합니다."});
    EXPECT_FALSE(login->getMenu()->isEnabled());
    EXPECT_FALSE(login->getEditBox()->isEnabled());

    // Typing while the box is off reaches nobody.
    login->getEditBox()->replaceText("또다른");
    EXPECT_EQ(MemberInfo::NickName, "홍길동");

    // The box stays for two seconds so that the notice can be read, and the owner hears of the
    // success only after that. The two steps again fall just before and just after the limit.
    h.advance(1.95f);
    EXPECT_EQ(owner.successes, 0);
    h.advance(0.1f);
    EXPECT_EQ(owner.successes, 1);
    EXPECT_TRUE(h.http().requests().empty());
    login = nullptr;
}

TEST_F(LoginLayerTest, CancelRemovesTheBoxAndTellsTheOwner)
{
    open("홍길동");
    // Cancelling reports to the owner through its own callback, and the success count must stay at
    // 0.
    login->cancelBtn();
    EXPECT_EQ(owner.cancels, 1);
    EXPECT_EQ(owner.successes, 0);
    login = nullptr;
}

TEST_F(LoginLayerTest, TheBackKeyLeavesTheBoxWhereItIs)
{
    open("");
    h.back();
    h.frame();
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(owner.cancels + owner.successes, 0);
    // Nor does the key fall through to the exit question that the title screen shows.
    EXPECT_EQ(h.activity().count("JniAppExit"), 0);
}

TEST(ForbiddenWordsTest, TheListHoldsItsEntriesInOrderByteForByte)
{
    const auto list = ForbiddenWords::list();
    // The exact size catches an entry that was added, dropped or merged. Positions 148 and 149
    // below hold the same word, so removing duplicates would shift the rest.
    ASSERT_EQ(list.size(), 487u);
    const struct {
        size_t position; // 1-based
        const char* word;
    } spots[] = {
        {1, "10새"},     {20, "18럼"},      {31, "ㄱㅐ"},          {42, "凸"},      {43, " 갈보"},
        {74, " 개쇳기"}, {84, " 개십새끼"}, {139, " 뒤질래"},      {148, "똘아이"}, {149, "똘아이"},
        {156, "띠발"},   {162, " 미췬"},    {172, " 미틴놈"},      {270, " 쌕"},    {282, " 쒸벌"},
        {295, " 씨끼"},  {318, " 씨빠"},    {405, " 존만한"},      {471, "씨ㅋ발"}, {474, "띠발"},
        {479, " 메갈"},  {483, "운영자"},   {484, "나는야운영자"}, {486, "gm"},     {487, "GM"},
    };
    // The positions in the table count from 1, so entry 487 is list[486], the last one.
    // EXPECT_STREQ compares the text itself, not the pointers.
    for (const auto& spot : spots)
        EXPECT_STREQ(list[spot.position - 1], spot.word) << "entry " << spot.position;

    std::vector<size_t> leadingSpace;
    for (size_t i = 0; i < list.size(); ++i) {
        ASSERT_NE(list[i][0], '\0') << "an empty entry would refuse every name";
        if (list[i][0] == ' ')
            leadingSpace.push_back(i + 1);
    }
    // The leading space is part of these entries. Trimming one would widen what it refuses: "갈보"
    // passes today only because entry 43 asks for the space before it.
    EXPECT_EQ(leadingSpace, (std::vector<size_t>{43, 74, 84, 139, 162, 172, 270, 282, 295, 318, 405, 479}));
}

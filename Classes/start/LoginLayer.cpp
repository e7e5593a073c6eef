/*
 * Shows the box in which a player registers, changes or keeps a nickname. Text typed into the edit
 * box goes straight into MemberInfo::NickName, which the buttons read, while m_savedNickName keeps
 * the name held when the box opened. Start and change check the name and send a request with the
 * menu disabled; the reply either closes the layer or gives the buttons back. Enter sends nothing
 * and goes on under the saved name. On closing, the layer leaves its parent first and then tells
 * its delegate.
 */
#include "start/LoginLayer.h"

#include "app/KDEnvironment.h"
#include "app/KDUtils.h"
#include "net/MemberInfo.h"
#include "start/ForbiddenWords.h"

#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/CompositeActions.h"
#include "engine/scene/actions/InstantActions.h"
#include "engine/scene/actions/IntervalActions.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"

namespace {

const char* const kClickSound = "sounds/sound_btn_click.mp3";
const engine::Color4B kBackdrop(0, 0, 0, 190);

const char* const kEmptyMessage = "닉네임을 입력하세요.";
const char* const kSwearMessage = "금칙어가 포함되어 있습니다.";
const char* const kBlankMessage = "공백을 제거해주세요.";
const char* const kSpecialMessage = "특수문자를 제거해주세요.";
const char* const kSameNameMessage = "이전과 동일한 닉네임 입니다.";
const char* const kCoinShortMessage = "코인이 부족합니다. 충전 후 재시도 해주세요.";
const char* const kTakenMessage = "이미 사용중인 닉네임입니다.";
const char* const kFailMessage = "통신 중 오류가 발생하였습니다. 재시도 해주세요.";
const char* const kRestoredMessage = "원래의 닉네임으로 접속합니다.";

// Server refusals the box explains.
constexpr int kTaken = -100;
constexpr int kCoinsShort = -200;

constexpr float kButtonsBottom = 15;
constexpr float kButtonGap = 16;

void toast(const std::string& message)
{
    KDUtils::showToast(message.c_str(), TOAST_BOTTOM);
}

// Covers space and tab only; a line break or other control character is caught later by
// isAllowed() and gets the special-character message.
bool isBlank(unsigned char byte)
{
    return byte == ' ' || byte == '\t';
}

// ASCII letters and digits, or any byte of a non-ASCII character (Hangul).
bool isAllowed(unsigned char byte)
{
    // The unsigned type matters: in a signed char the bytes of Hangul would be negative and fail
    // the test against 0x80.
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte >= 0x80;
}

} // namespace

LoginLayer* LoginLayer::create()
{
    auto* layer = new LoginLayer();
    return engine::finishCreate(layer, layer->init());
}

LoginLayer::LoginLayer()
{
    KDEnvironment::getInstance()->setCurSceneScreen(kScreenCode);
}

LoginLayer::~LoginLayer()
{
    // The box is a child of this layer and may outlive it for a moment in
    // the autorelease pool; it must not report to a freed delegate.
    if (m_editBox)
        m_editBox->setDelegate(nullptr);
}

// --- Layout ---

bool LoginLayer::init()
{
    if (!engine::Layer::init())
        return false;
    setClassName("LoginLayer");
    const engine::Size win = engine::Director::getInstance().getWinSize();
    m_winWidth = win.width;
    m_winHeight = win.height;

    addChild(engine::LayerColor::create(kBackdrop));

    m_panel = engine::Sprite::create("images/main/main_login_bg.png");
    m_panel->setPosition(m_winWidth / 2, m_winHeight / 2);
    addChild(m_panel);

    // Taken before the edit box exists, because typing overwrites MemberInfo::NickName and the old
    // name is needed for comparing and restoring.
    m_savedNickName = MemberInfo::NickName;

    m_editBox = engine::EditBox::create(engine::Size(381, 44), "images/main/main_login_nickname_bg.png");
    m_editBox->setAnchorPoint(engine::Vec2(0, 0));
    m_editBox->setPosition(36, 97);
    m_editBox->setFont("", 30);
    m_editBox->setFontColor(engine::Color3B::black());
    m_editBox->setPlaceHolder("입력");
    m_editBox->setPlaceholderFont("", 30);
    m_editBox->setPlaceholderFontColor(engine::Color4B(128, 128, 128, 255));
    m_editBox->setMaxLength(kMaxNickNameCharacters);
    m_editBox->setInputMode(engine::EditBoxInputMode::SingleLine);
    // Shown in clear but kept out of the keyboard's suggestions and learning.
    m_editBox->setInputFlag(engine::EditBoxInputFlag::Sensitive);
    m_editBox->setReturnType(engine::EditBoxReturnType::Done);
    m_editBox->setText(MemberInfo::NickName);
    // Attached after the text is set, so filling in the current name is not reported back as
    // typing.
    m_editBox->setDelegate(this);
    m_panel->addChild(m_editBox);

    buildButtons();
    return true;
}

void LoginLayer::buildButtons()
{
    const float panelWidth = m_panel->getContentSize().width;
    m_menu = engine::Menu::create();
    m_menu->setPosition(0, 0);

    // Decided once, when the layer is built: without a name there is a single start button,
    // otherwise change and enter. Typing later does not swap them.
    if (MemberInfo::NickName.empty()) {
        auto* start =
            engine::MenuItemImage::create("images/main/main_login_btn_n.png", "images/main/main_login_btn_s.png",
                                          [this](engine::Ref* sender) { startBtnCallBack(sender); });
        start->setAnchorPoint(engine::Vec2(0.5f, 0));
        start->setPosition(panelWidth / 2, kButtonsBottom);
        m_menu->addChild(start);
    } else {
        auto* change = engine::MenuItemImage::create("images/main/main_login_change_btn_n.png",
                                                     "images/main/main_login_change_btn_s.png",
                                                     [this](engine::Ref* sender) { changeBtnCallBack(sender); });
        change->setAnchorPoint(engine::Vec2(0.5f, 0));
        // Each button is moved out from the centre by half its width and half the gap. On a panel
        // 600 wide with buttons of 200, the centres are 192 and 408; the buttons end at 292 and
        // begin at 308, which leaves the 16 between them.
        change->setPosition(panelWidth / 2 - change->getContentSize().width / 2 - kButtonGap / 2, kButtonsBottom);
        m_menu->addChild(change);

        auto* enter = engine::MenuItemImage::create("images/main/main_login_endter_btn_n.png",
                                                    "images/main/main_login_endter_btn_s.png",
                                                    [this](engine::Ref* sender) { enterBtnCallBack(sender); });
        enter->setAnchorPoint(engine::Vec2(0.5f, 0));
        enter->setPosition(panelWidth / 2 + enter->getContentSize().width / 2 + kButtonGap / 2, kButtonsBottom);
        m_menu->addChild(enter);
    }
    m_panel->addChild(m_menu);
}

// --- Buttons ---

void LoginLayer::startBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    // Tested here because the rules below look at the characters present and would let an empty
    // name through.
    if (MemberInfo::NickName.empty()) {
        toast(kEmptyMessage);
        return;
    }
    if (!IsSuccessCheckNickName(MemberInfo::NickName))
        return;

    // Disabled before the request goes out: a second tap would replace the request object while
    // its reply is still awaited.
    buttonDisable();
    m_registerRequest = std::make_unique<Sp_UpdateNickName>();
    m_registerRequest->setDelegate(this);
    m_registerRequest->execute(KDEnvironment::getInstance()->getMemberID().c_str(), MemberInfo::NickName.c_str());
}

void LoginLayer::changeBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    if (MemberInfo::NickName.empty()) {
        toast(kEmptyMessage);
        return;
    }
    // An unchanged name is turned away before any request, so the player is not charged for it.
    if (MemberInfo::NickName == m_savedNickName) {
        toast(kSameNameMessage);
        return;
    }
    if (!IsSuccessCheckNickName(MemberInfo::NickName))
        return;
    // The server charges the change; this only refuses early.
    if (MemberInfo::Coin < kChangePrice) {
        // Having exactly kChangePrice coins is enough; only fewer are refused.
        toast(kCoinShortMessage);
        return;
    }

    buttonDisable();
    // Also freezes the name: editBoxTextChanged() ignores a disabled box, so MemberInfo::NickName
    // stays the name that was sent until the reply arrives.
    m_editBox->setEnabled(false);
    m_changeRequest = std::make_unique<Sp_UpdateNickNameChange>();
    m_changeRequest->setDelegate(this);
    m_changeRequest->execute(KDEnvironment::getInstance()->getMemberID().c_str(), MemberInfo::NickName.c_str());
}

void LoginLayer::enterBtnCallBack(engine::Ref*)
{
    // Nothing switches these back on, because both ways out of this method close the layer, one at
    // once and one after a delay.
    buttonDisable();
    m_editBox->setEnabled(false);
    KDUtils::playEffect(kClickSound);
    if (MemberInfo::NickName == m_savedNickName) {
        closeWithSuccess();
        return;
    }
    // Another name was typed but not registered: the player goes on under
    // the one the server holds, after reading why.
    MemberInfo::NickName = m_savedNickName;
    // The box is already disabled, so a change report caused by this call would not be taken for
    // typing.
    m_editBox->setText(m_savedNickName);
    toast(kRestoredMessage);
    closeWithSuccessLater();
}

// --- The rules ---

bool LoginLayer::IsSuccessCheckNickName(const std::string& name)
{
    // Forbidden words come first: " 갈보" is refused as a forbidden word, not as a blank.
    if (IsSwear(name)) {
        toast(kSwearMessage);
        return false;
    }
    // The whole name is searched for blanks before any other character is judged: \"a! b\" gets
    // the blank message although the exclamation mark comes first.
    for (unsigned char byte : name) {
        if (isBlank(byte)) {
            toast(kBlankMessage);
            return false;
        }
    }
    for (unsigned char byte : name) {
        if (!isAllowed(byte)) {
            toast(kSpecialMessage);
            return false;
        }
    }
    return true;
}

bool LoginLayer::IsSwear(const std::string& name)
{
    // Byte for byte and case-sensitive: "GM" is listed, "Gm" is not.
    for (const char* word : ForbiddenWords::list()) {
        // A match anywhere in the name counts, so with \"GM\" listed \"MyGM1\" is refused too. An
        // empty entry in the list would match every name.
        if (name.find(word) != std::string::npos)
            return true;
    }
    return false;
}

// --- Enabling and closing ---

void LoginLayer::buttonEnable()
{
    // Covers the menu only; callers that have disabled the edit box must enable it themselves.
    m_menu->setEnabled(true);
}

void LoginLayer::buttonDisable()
{
    m_menu->setEnabled(false);
}

void LoginLayer::cancelBtn()
{
    // Copied first for the same reason as in closeWithSuccess(): the removal may free this layer,
    // and its members cannot be read after that.
    LoginLayerDelegate* delegate = m_delegate;
    removeFromParent();
    if (delegate)
        delegate->onLoginLayerCancel();
}

void LoginLayer::closeWithSuccess()
{
    // The parent may free this layer as it is removed: nothing of it is read after.
    LoginLayerDelegate* delegate = m_delegate;
    removeFromParent();
    if (delegate)
        delegate->onLoginLayerSuccess();
}

void LoginLayer::closeWithSuccessLater()
{
    // The delay leaves time to read the message. The action runs on this layer, which stays on
    // screen with its controls off until it closes.
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(kClosingDelay), engine::CallFunc::create([this] { closeWithSuccess(); })}));
}

// --- The edit box ---

void LoginLayer::editBoxEditingDidBegin(engine::EditBox*) {}

void LoginLayer::editBoxTextChanged(engine::EditBox* box, const std::string& text)
{
    // Every edit is stored at once, so the buttons see the current text without waiting for the
    // return key, and clearing the box leaves an empty name for them to refuse.
    if (box && box->isEnabled())
        MemberInfo::NickName = text;
}

void LoginLayer::editBoxReturn(engine::EditBox*) {}

void LoginLayer::editBoxEditingDidEnd(engine::EditBox*) {}

// --- Server replies ---

void LoginLayer::onSp_UpdateNickNameSuccess()
{
    closeWithSuccess();
}

void LoginLayer::onSp_UpdateNickNameFail(int code)
{
    buttonEnable();
    // Only the taken code has its own message here; any other gets the general one, and the player
    // can try again.
    toast(code == kTaken ? kTakenMessage : kFailMessage);
}

void LoginLayer::onSp_UpdateNickNameChangeSuccess()
{
    // Keeps the controls off through the closing delay, so no second change can be started while
    // the message is showing.
    buttonDisable();
    m_editBox->setEnabled(false);
    const std::string message = "'" + MemberInfo::NickName + "' 닉네임 변경 완료.";
    toast(message);
    closeWithSuccessLater();
}

void LoginLayer::onSp_UpdateNickNameChangeFail(int code)
{
    buttonEnable();
    // The box was disabled when the request was sent; without this the player could press the
    // buttons again but not type another name.
    m_editBox->setEnabled(true);
    // The coin shortage can still come from the server after the early check has passed, since the
    // server decides the charge.
    if (code == kTaken)
        toast(kTakenMessage);
    else if (code == kCoinsShort)
        toast(kCoinShortMessage);
    else
        toast(kFailMessage);
}

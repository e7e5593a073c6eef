/*
 * Shows the dialog in which a player types a friend's nickname and invites that friend to the
 * room. The edit box copies each change of text into m_friendNickName, which startInvite checks
 * before it asks the delegate to send the invitation. The invite button and the keyboard's Return
 * key both lead to startInvite, the key after a short delay with the controls switched off.
 * Closing goes through cancelBtn, which tells the delegate first and then removes the layer.
 */
#include "multi/FriendInviteLayer.h"

#include "app/KDEnvironment.h"
#include "app/KDSceneParts.h"
#include "app/KDUtils.h"
#include "multi/FriendInviteLayerDelegate.h"
#include "net/MemberInfo.h"

#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/CompositeActions.h"
#include "engine/scene/actions/InstantActions.h"
#include "engine/scene/actions/IntervalActions.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"

using namespace KDSceneParts;

namespace {

constexpr int kScreenCode = 6005;

} // namespace

FriendInviteLayer* FriendInviteLayer::create()
{
    auto* layer = new FriendInviteLayer();
    return engine::finishCreate(layer, layer->init());
}

// The screen code changes as soon as the object is constructed, before init runs and before the
// layer is added to a parent.
FriendInviteLayer::FriendInviteLayer()
{
    KDEnvironment::getInstance()->setCurSceneScreen(kScreenCode);
}

FriendInviteLayer::~FriendInviteLayer()
{
    // The box is a child and still alive here; it must not report to a layer
    // that is going away.
    if (m_editBox)
        m_editBox->setDelegate(nullptr);
}

bool FriendInviteLayer::init()
{
    if (!engine::Layer::init())
        return false;
    setClassName("FriendInviteLayer");
    const engine::Size window = engine::Director::getInstance().getWinSize();
    m_winWidth = window.width;
    m_winHeight = window.height;

    // The shade is added before the board, so it is drawn beneath it and darkens only what lies
    // behind the dialog.
    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 190), m_winWidth, m_winHeight));

    engine::Sprite* board = engine::Sprite::create("images/multi/multi_wait_invi_bg.png");
    board->setPosition(m_winWidth / 2, m_winHeight / 2 + 50);
    addChild(board);
    const engine::Size boardSize = board->getContentSize();

    m_editBox = engine::EditBox::create(engine::Size(373, 57), "images/multi/multi_wait_invi_editbox.png");
    m_editBox->setAnchorPoint(engine::Vec2(0, 0));
    m_editBox->setPosition(59, 152);
    m_editBox->setFont(kGameFont, 32);
    m_editBox->setFontColor(engine::Color3B(0, 0, 0));
    m_editBox->setPlaceHolder("친구 닉네임 입력");
    m_editBox->setPlaceholderFont(kGameFont, 30);
    m_editBox->setPlaceholderFontColor({128, 128, 128, 255});
    m_editBox->setMaxLength(kNickNameMaxLength);
    m_editBox->setInputMode(engine::EditBoxInputMode::SingleLine);
    m_editBox->setInputFlag(engine::EditBoxInputFlag::Sensitive);
    m_editBox->setReturnType(engine::EditBoxReturnType::Done);
    m_editBox->setDelegate(this);
    board->addChild(m_editBox);

    m_inviteButton = engine::MenuItemImage::create("images/multi/multi_wait_invi_invi_btn_n.png",
                                                   "images/multi/multi_wait_invi_invi_btn_s.png",
                                                   [this](engine::Ref* s) { inviteBtnCallBack(s); });
    m_inviteButton->setAnchorPoint(engine::Vec2(0.5f, 0));
    m_inviteButton->setPosition(boardSize.width / 2, 38);

    auto* closeButton = engine::MenuItemImage::create("images/notice_image_dialog_close_btn_n.png",
                                                      "images/notice_image_dialog_close_btn_s.png",
                                                      [this](engine::Ref* s) { cancelBtnCallBack(s); });
    closeButton->setAnchorPoint(engine::Vec2(1, 1));
    closeButton->setPosition(boardSize.width + 21, boardSize.height - 20);

    // Both buttons share one menu, so a single setEnabled call on it locks or frees them together.
    m_menu = engine::Menu::create({m_inviteButton, closeButton});
    m_menu->setPosition(0, 0);
    board->addChild(m_menu);

    // The spinner stands near the invite button's place and starts hidden; startInvite swaps the
    // two. Its rotation runs from the start at 260 degrees a second, a full turn in about 1.4
    // seconds.
    m_spinner = engine::Sprite::create("images/progress_img.png");
    m_spinner->setPosition(boardSize.width / 2, 50);
    m_spinner->setVisible(false);
    m_spinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 260.0f)));
    board->addChild(m_spinner, kTopMostZOrder);
    return true;
}

void FriendInviteLayer::inviteBtnCallBack(engine::Ref*)
{
    startInvite();
}

// The Return key path arrives with the controls already off, so each early return must switch them
// on again or the dialog would stay locked. On a tap that call changes nothing.
void FriendInviteLayer::startInvite()
{
    KDUtils::playEffect(kClickSound);
    // Only a completely empty name is refused here; the text is not trimmed, so a single space
    // passes.
    if (m_friendNickName.empty()) {
        KDUtils::showToast("친구의 닉네임을 입력해주세요.", TOAST_BOTTOM);
        buttonEnable();
        return;
    }
    // The comparison is exact, so a name differing from the player's own in one letter's case goes
    // on to the delegate.
    if (m_friendNickName == MemberInfo::NickName) {
        KDUtils::showToast("자기 자신은 초대 할 수 없습니다.", TOAST_BOTTOM);
        buttonEnable();
        return;
    }
    // The controls are locked and the spinner shown before the delegate is called, so the waiting
    // state is in place whatever the delegate does in that call. buttonEnable by itself undoes
    // only the lock: it neither hides the spinner nor shows the invite button again.
    buttonDisable();
    m_spinner->setVisible(true);
    m_inviteButton->setVisible(false);
    if (m_delegate)
        m_delegate->onFriendInviteLayerInvite();
}

void FriendInviteLayer::cancelBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    buttonDisable();
    cancelBtn();
}

// Closes without the click sound and without touching the controls; cancelBtnCallBack adds both.
// With no delegate set the layer still removes itself.
void FriendInviteLayer::cancelBtn()
{
    FriendInviteLayerDelegate* delegate = m_delegate;
    // The room forgets this layer in the call; it stays alive until it has
    // removed itself.
    retain();
    if (delegate)
        delegate->onFriendInviteLayerCancel();
    removeFromParent();
    release();
}

// The edit box is switched together with the menu, so the name cannot be edited while an
// invitation is pending.
void FriendInviteLayer::buttonEnable()
{
    m_menu->setEnabled(true);
    m_editBox->setEnabled(true);
}

void FriendInviteLayer::buttonDisable()
{
    m_menu->setEnabled(false);
    m_editBox->setEnabled(false);
}

// This copy is what startInvite reads; the edit box itself is not asked for its text.
void FriendInviteLayer::editBoxTextChanged(engine::EditBox*, const std::string& text)
{
    m_friendNickName = text;
}

void FriendInviteLayer::editBoxEditingDidEndWithAction(engine::EditBox*, engine::EditBoxEndAction action)
{
    // Leaving the box in another way sends nothing; the typed name stays stored for the invite
    // button.
    if (action != engine::EditBoxEndAction::Return)
        return;
    // The keyboard closes first; the invitation follows once it is gone.
    buttonDisable();
    // The controls are already off during this delay, so a tap on the invite button cannot start a
    // second invitation before this one.
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(kReturnKeyDelay), engine::CallFunc::create([this] { startInvite(); })}));
}

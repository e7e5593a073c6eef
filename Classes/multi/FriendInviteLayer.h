#pragma once

#include "app/KDButtonSwitchable.h"

#include "engine/scene/Layer.h"
#include "engine/scene/ui/EditBox.h"

#include <string>

namespace engine {
class Menu;
class MenuItemImage;
class Ref;
class Sprite;
} // namespace engine

class FriendInviteLayerDelegate;

// The inviter's box over the waiting room: a dimmed window with a board, a
// field for the friend's nickname, an invite button and a close button. The
// invite sends nothing itself: it checks the nickname and hands over to the
// delegate, then waits with its spinner until the room removes it on the
// server's answer.
class FriendInviteLayer : public engine::Layer, public engine::EditBoxDelegate, public KDButtonSwitchable {
public:
    static constexpr int kNickNameMaxLength = 7;
    // How long after the return key the invitation starts.
    static constexpr float kReturnKeyDelay = 0.15f;

    static FriendInviteLayer* create();
    ~FriendInviteLayer() override;
    bool init() override;

    void setDelegate(FriendInviteLayerDelegate* delegate) { m_delegate = delegate; }

    void startInvite();
    void inviteBtnCallBack(engine::Ref* sender);
    void cancelBtnCallBack(engine::Ref* sender);
    void cancelBtn();
    void buttonEnable() override;
    void buttonDisable() override;
    const std::string& getFriendNickName() const { return m_friendNickName; }

    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
    void editBoxEditingDidEndWithAction(engine::EditBox* box, engine::EditBoxEndAction action) override;

    engine::EditBox* getEditBox() const { return m_editBox; }
    engine::Menu* getMenu() const { return m_menu; }
    engine::MenuItemImage* getInviteButton() const { return m_inviteButton; }
    engine::Sprite* getSpinner() const { return m_spinner; }

protected:
    FriendInviteLayer();

private:
    float m_winWidth = 0;
    float m_winHeight = 0;
    std::string m_friendNickName;
    FriendInviteLayerDelegate* m_delegate = nullptr; // not owned; the room outlives its layer

    // Children of this layer's board; these pointers do not own.
    engine::EditBox* m_editBox = nullptr;
    engine::Menu* m_menu = nullptr;
    engine::MenuItemImage* m_inviteButton = nullptr;
    engine::Sprite* m_spinner = nullptr;
};

#pragma once

#include "app/KDButtonSwitchable.h"
#include "net/Sp_UpdateNickName.h"
#include "net/Sp_UpdateNickNameChange.h"
#include "start/LoginLayerDelegate.h"

#include "engine/scene/Layer.h"
#include "engine/scene/ui/EditBox.h"

#include <memory>
#include <string>

namespace engine {
class Menu;
class Ref;
class Sprite;
} // namespace engine

// The nickname box the main menu lays over itself before multiplayer. A
// player without a nickname registers one; a player with one goes on with it
// or changes it for 10 coins. Every new name passes the local rules first
// (forbidden words, no blanks, no special characters); the server has the
// last word (taken, coins short).
//
// The name being edited lives in MemberInfo::NickName itself; the saved
// nickname, taken when the box was built, is what the enter button restores.
class LoginLayer : public engine::Layer,
                   public engine::EditBoxDelegate,
                   public Sp_UpdateNickNameDelegate,
                   public Sp_UpdateNickNameChangeDelegate,
                   public KDButtonSwitchable {
public:
    static constexpr int kScreenCode = 1002;
    static constexpr int kMaxNickNameCharacters = 7;
    // What a nickname change costs; the server charges it, this only refuses early.
    static constexpr int kChangePrice = 10;
    // How long the toast of a change or of a restored name stays before the box closes.
    static constexpr float kClosingDelay = 2.0f;

    static LoginLayer* create();
    ~LoginLayer() override;
    bool init() override;

    // Not owned; the owner (the main menu) outlives the box.
    void setDelegate(LoginLayerDelegate* delegate) { m_delegate = delegate; }
    LoginLayerDelegate* getDelegate() const { return m_delegate; }

    void startBtnCallBack(engine::Ref* sender);
    void changeBtnCallBack(engine::Ref* sender);
    void enterBtnCallBack(engine::Ref* sender);

    // The local rules; shows the toast that names the first broken one.
    bool IsSuccessCheckNickName(const std::string& name);
    // True when the name contains one of the forbidden words.
    static bool IsSwear(const std::string& name);

    void buttonEnable() override;
    void buttonDisable() override;
    // Closes without a nickname. Nothing offers it to the player: the box has
    // no cancel control and the back key does nothing while it shows.
    void cancelBtn();

    void editBoxEditingDidBegin(engine::EditBox* box) override;
    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::EditBox* box) override;
    void editBoxEditingDidEnd(engine::EditBox* box) override;

    void onSp_UpdateNickNameSuccess() override;
    void onSp_UpdateNickNameFail(int code) override;
    void onSp_UpdateNickNameChangeSuccess() override;
    void onSp_UpdateNickNameChangeFail(int code) override;

    engine::EditBox* getEditBox() const { return m_editBox; }
    engine::Menu* getMenu() const { return m_menu; }
    engine::Sprite* getPanel() const { return m_panel; }
    const std::string& getSavedNickName() const { return m_savedNickName; }

protected:
    LoginLayer();

private:
    void buildButtons();
    // Removes the box, then tells the owner: the last thing the layer does.
    void closeWithSuccess();
    void closeWithSuccessLater();

    float m_winWidth = 0;
    float m_winHeight = 0;
    engine::Sprite* m_panel = nullptr;     // not owned; a child of this layer
    engine::EditBox* m_editBox = nullptr;  // not owned; a child of the panel
    engine::Menu* m_menu = nullptr;        // not owned; a child of the panel
    LoginLayerDelegate* m_delegate = nullptr; // not owned; the owner outlives the box
    std::unique_ptr<Sp_UpdateNickName> m_registerRequest;
    std::unique_ptr<Sp_UpdateNickNameChange> m_changeRequest;
    std::string m_savedNickName;
};

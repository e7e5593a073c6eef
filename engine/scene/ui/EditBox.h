#pragma once

#include "engine/scene/Node.h"
#include "engine/scene/events/Touch.h"
#include "engine/scene/ui/WidgetTouches.h"

#include <functional>
#include <string>

namespace engine {

class EditBox;
class Label;
class Sprite;
class TouchListener;

// How editing ended. The values are what delegates compare against (Return is 3).
enum class EditBoxEndAction { Unknown = 0, TabToNext = 1, TabToPrevious = 2, Return = 3 };

enum class EditBoxInputMode { Any, EmailAddress, Numeric, PhoneNumber, Url, Decimal, SingleLine };
enum class EditBoxInputFlag {
    Password,               // shown as bullets
    Sensitive,              // shown in clear, kept out of suggestions and learning
    InitialCapsWord,
    InitialCapsSentence,
    InitialCapsAllCharacters,
    LowercaseAllCharacters,
};
enum class EditBoxReturnType { Default, Done, Send, Search, Go, Next };

// What an edit box reports. All calls come on the engine thread.
class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox*) {}
    // After every change the keyboard makes, with the text now in the box.
    virtual void editBoxTextChanged(EditBox*, const std::string& /*text*/) {}
    // The return key was pressed; editing then ends with EditBoxEndAction::Return.
    virtual void editBoxReturn(EditBox*) {}
    virtual void editBoxEditingDidEnd(EditBox*) {}
    // Right after editBoxEditingDidEnd, with how it ended.
    virtual void editBoxEditingDidEndWithAction(EditBox*, EditBoxEndAction) {}
};

// A one-line text field. A tap on an enabled, shown box starts editing it
// (one box is edited at a time; starting another ends the first). The
// platform keyboard then talks to the box being edited through the static
// entry points: `keyboardReplaceText` (the whole new text; the maximum
// length is applied and the change reported) and `keyboardEndEditing`.
//
// The maximum length counts characters of the UTF-8 text (a Hangul syllable
// is one), and applies to text set by the game as well; 0 or less is no limit.
class EditBox : public Node, private TouchTarget {
public:
    // `backgroundImage` is stretched over `size`; empty for none.
    static EditBox* create(Size size, const std::string& backgroundImage);
    ~EditBox() override;

    const char* typeName() const override { return "EditBox"; }
    std::string getImagePath() const override { return m_backgroundPath; }

    void setText(const std::string& text);
    const std::string& getText() const { return m_text; }

    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return m_placeholder; }
    void setPlaceholderFont(const std::string& fontFile, float size);
    void setPlaceholderFontColor(Color4B color);

    void setFont(const std::string& fontFile, float size);
    void setFontColor(Color4B color);
    void setFontColor(Color3B color) { setFontColor(Color4B(color, 255)); }

    void setMaxLength(int characters);
    int getMaxLength() const { return m_maxLength; }

    void setInputMode(EditBoxInputMode mode) { m_inputMode = mode; }
    EditBoxInputMode getInputMode() const { return m_inputMode; }
    void setInputFlag(EditBoxInputFlag flag);
    EditBoxInputFlag getInputFlag() const { return m_inputFlag; }
    void setReturnType(EditBoxReturnType type) { m_returnType = type; }
    EditBoxReturnType getReturnType() const { return m_returnType; }

    // Not owned; the owner detaches or outlives the box.
    void setDelegate(EditBoxDelegate* delegate) { m_delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return m_delegate; }

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // Editing, as the keyboard would drive it on this box.
    void beginEditing();
    void replaceText(const std::string& text);
    void endEditing(EditBoxEndAction action);
    bool isEditing() const { return s_editing == this; }

    // The box being edited, or null.
    static EditBox* getEditingBox() { return s_editing; }
    // For the platform keyboard; false when no box is being edited.
    static bool keyboardReplaceText(const std::string& text);
    static bool keyboardEndEditing(EditBoxEndAction action);
    // Drops the editing state without reports (the director's reset).
    static void forgetEditingBox();
    // The platform shows or hides its keyboard here (opened is true when editing begins).
    static void setKeyboardObserver(std::function<void(EditBox* box, bool opened)> observer);
    // Called as an edit is about to end, however it ends, while the box is
    // still being edited: the platform keyboard commits what it is composing.
    static void setKeyboardCommitter(std::function<void()> committer);

    // The label that shows the text or, when it is empty, the placeholder.
    Label* getTextLabel() const { return m_label; }

    void setContentSize(Size size) override;
    void onExit() override;
    void onEnter() override;

private:
    EditBox() = default;
    bool initWithSize(Size size, const std::string& backgroundImage);
    void updateLabel();
    void layoutChildren();
    bool onTouchBegan(const Touch& touch) override;
    void onTouchEnded(const Touch& touch) override;

    std::string m_text;
    std::string m_placeholder;
    std::string m_backgroundPath;
    std::string m_fontFile;
    float m_fontSize = 20;
    Color4B m_fontColor{255, 255, 255, 255};
    std::string m_placeholderFontFile;
    float m_placeholderFontSize = 20;
    Color4B m_placeholderColor{128, 128, 128, 255};
    int m_maxLength = 0;
    EditBoxInputMode m_inputMode = EditBoxInputMode::Any;
    EditBoxInputFlag m_inputFlag = EditBoxInputFlag::InitialCapsAllCharacters;
    EditBoxReturnType m_returnType = EditBoxReturnType::Default;
    EditBoxDelegate* m_delegate = nullptr; // not owned
    bool m_enabled = true;

    // Children; these pointers do not own.
    Sprite* m_background = nullptr;
    Label* m_label = nullptr;
    WidgetTouches m_touches{*this, *this};

    static inline EditBox* s_editing = nullptr; // not owned; cleared when the box leaves or dies
};

// Cuts `text` after `maxCharacters` UTF-8 characters (no limit when 0 or
// less); never splits a character. A malformed byte counts as one character.
std::string truncateUtf8(const std::string& text, int maxCharacters);
// The number of UTF-8 characters, counted the same way.
size_t utf8Length(const std::string& text);

} // namespace engine

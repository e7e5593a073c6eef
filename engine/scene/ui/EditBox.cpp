/*
 * Shows a text, or a placeholder when it is empty, and links the box being edited to the keyboard
 * hooks. One box at a time is edited: s_editing points to it, and the static keyboard functions
 * act on it. A touch lifted on the box calls beginEditing, typed text arrives through
 * keyboardReplaceText, and endEditing commits, clears s_editing and then tells the observer and
 * the delegate. Both setText and replaceText cut the text to m_maxLength characters, but just
 * replaceText reports it to the delegate.
 */
#include "engine/scene/ui/EditBox.h"

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/events/EventListener.h"

namespace engine {

namespace {

// The gap between the left edge of the box and its text.
constexpr float kTextPadding = 8;

// A local static, so it exists at the first call, even one made while other globals are being set
// up. It is empty until setKeyboardObserver fills it.
std::function<void(EditBox*, bool)>& keyboardObserver()
{
    static std::function<void(EditBox*, bool)> observer;
    return observer;
}

std::function<void()>& keyboardCommitter()
{
    static std::function<void()> committer;
    return committer;
}

bool isContinuationByte(unsigned char byte)
{
    // Continuation bytes have the bits 10 on top: 0x97 & 0xC0 is 0x80, while the lead byte 0xE2
    // gives 0xC0.
    return (byte & 0xC0) == 0x80;
}

// The length in bytes of the character starting at `text[i]`: a lead byte
// takes the continuation bytes that follow it, up to what it announces.
size_t characterLength(const std::string& text, size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    // Stays 1 for ASCII and for bytes that cannot lead a character, such as a stray 0x97 or 0xF8
    // and above.
    size_t expected = 1;
    if (lead >= 0xF0 && lead < 0xF8)
        expected = 4;
    else if (lead >= 0xE0)
        expected = lead < 0xF0 ? 3 : 1;
    else if (lead >= 0xC0)
        expected = 2;
    // At least 1, so the callers' loops move on even over broken text. A sequence cut short counts
    // with the bytes it has: in E2 97 61 the first character is 2 bytes long and 61 stands alone.
    size_t length = 1;
    while (length < expected && i + length < text.size()
           && isContinuationByte(static_cast<unsigned char>(text[i + length])))
        ++length;
    return length;
}

} // namespace

size_t utf8Length(const std::string& text)
{
    // The bytes C3 A9 61 count as 2: a two-byte character, then an ASCII one.
    size_t count = 0;
    for (size_t i = 0; i < text.size(); i += characterLength(text, i))
        ++count;
    return count;
}

std::string truncateUtf8(const std::string& text, int maxCharacters)
{
    // A limit of zero or less means no limit.
    if (maxCharacters <= 0)
        return text;
    size_t i = 0;
    // Steps over whole characters, so the cut cannot split one: E2 97 8F 61 with a limit of 1
    // stops at i = 3.
    for (int count = 0; i < text.size() && count < maxCharacters; ++count)
        i += characterLength(text, i);
    return text.substr(0, i);
}

EditBox* EditBox::create(Size size, const std::string& backgroundImage)
{
    auto* box = new EditBox();
    return finishCreate(box, box->initWithSize(size, backgroundImage));
}

bool EditBox::initWithSize(Size size, const std::string& backgroundImage)
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    m_backgroundPath = backgroundImage;
    if (!backgroundImage.empty()) {
        m_background = Sprite::create(backgroundImage);
        m_background->setAnchorPoint(Vec2(0, 0));
        addChild(m_background, -1);
    }
    // Has to exist before updateLabel runs, which uses m_label without a null check.
    m_label = Label::create(std::string(), std::string(), m_fontSize);
    m_label->setAnchorPoint(Vec2(0, 0.5f));
    addChild(m_label, 0);

    Node::setContentSize(size);
    layoutChildren();
    updateLabel();
    return true;
}

EditBox::~EditBox()
{
    if (s_editing == this)
        s_editing = nullptr;
}

void EditBox::setContentSize(Size size)
{
    Node::setContentSize(size);
    layoutChildren();
}

void EditBox::layoutChildren()
{
    const Size size = getContentSize();
    if (m_background) {
        // The picture is stretched over the box.
        const Size picture = m_background->getContentSize();
        // A picture 50 wide in a box 200 wide gets a scale of 4. A side of zero keeps scale 1 and
        // avoids the division.
        m_background->setScale(picture.width > 0 ? size.width / picture.width : 1,
                               picture.height > 0 ? size.height / picture.height : 1);
    }
    // The label is anchored at the middle of its left edge, so this centres it vertically.
    if (m_label)
        m_label->setPosition(Vec2(kTextPadding, size.height / 2));
}

void EditBox::updateLabel()
{
    if (m_text.empty()) {
        // One label serves both text and placeholder, so font, size and color are set again at
        // each switch.
        m_label->setFontFile(m_placeholderFontFile);
        m_label->setFontSize(m_placeholderFontSize);
        m_label->setTextColor(m_placeholderColor);
        m_label->setString(m_placeholder);
        return;
    }
    m_label->setFontFile(m_fontFile);
    m_label->setFontSize(m_fontSize);
    m_label->setTextColor(m_fontColor);
    if (m_inputFlag == EditBoxInputFlag::Password) {
        std::string bullets;
        for (size_t i = utf8Length(m_text); i > 0; --i)
            bullets += "\xE2\x97\x8F"; // U+25CF, a black circle per character
        m_label->setString(bullets);
    } else {
        m_label->setString(m_text);
    }
}

void EditBox::setText(const std::string& text)
{
    m_text = truncateUtf8(text, m_maxLength);
    updateLabel();
}

void EditBox::setPlaceHolder(const std::string& text)
{
    m_placeholder = text;
    updateLabel();
}

void EditBox::setPlaceholderFont(const std::string& fontFile, float size)
{
    m_placeholderFontFile = fontFile;
    m_placeholderFontSize = size;
    updateLabel();
}

void EditBox::setPlaceholderFontColor(Color4B color)
{
    m_placeholderColor = color;
    updateLabel();
}

void EditBox::setFont(const std::string& fontFile, float size)
{
    m_fontFile = fontFile;
    m_fontSize = size;
    updateLabel();
}

void EditBox::setFontColor(Color4B color)
{
    m_fontColor = color;
    updateLabel();
}

void EditBox::setMaxLength(int characters)
{
    m_maxLength = characters;
    // Applies the new limit to the present text. Raising the limit does not bring back characters
    // cut earlier.
    setText(m_text);
}

void EditBox::setInputFlag(EditBoxInputFlag flag)
{
    m_inputFlag = flag;
    updateLabel();
}

void EditBox::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    // An edit in progress goes on; the flag just stops touches from starting a new one.
    m_enabled = enabled;
    noteLookChange();
}

// --- Editing ---

void EditBox::beginEditing()
{
    if (s_editing == this)
        return;
    // The other box ends its edit first, so its delegate hears the end before this box reports a
    // beginning.
    if (s_editing)
        s_editing->endEditing(EditBoxEndAction::Unknown);
    // The observer or the delegate may remove this box, so it is held until both have returned.
    retain();
    s_editing = this;
    if (keyboardObserver())
        keyboardObserver()(this, true);
    // The observer may already have ended this edit or begun another; then no beginning is
    // reported.
    if (m_delegate && s_editing == this)
        m_delegate->editBoxEditingDidBegin(this);
    release();
}

void EditBox::replaceText(const std::string& text)
{
    m_text = truncateUtf8(text, m_maxLength);
    updateLabel();
    if (m_delegate) {
        // A copy: the delegate may change the box's text while it reads this.
        const std::string reported = m_text;
        // Keeps the box alive if the delegate removes it during the call.
        retain();
        m_delegate->editBoxTextChanged(this, reported);
        release();
    }
}

void EditBox::endEditing(EditBoxEndAction action)
{
    if (s_editing != this)
        return;
    retain();
    // A syllable still being composed belongs to the text the edit ends with.
    if (keyboardCommitter())
        keyboardCommitter()();
    // The committer can come back through keyboardReplaceText, and a delegate told of the change
    // may call endEditing itself. Going on would report the end twice.
    if (s_editing != this) {
        release();
        return; // the commit's report already ended the edit
    }
    // The box is no longer edited before anyone hears of it, so a delegate
    // may start editing another box or remove this one.
    s_editing = nullptr;
    if (keyboardObserver())
        keyboardObserver()(this, false);
    // Held in a local, so the calls below go to the same delegate even if one of them sets another
    // on the box.
    EditBoxDelegate* delegate = m_delegate;
    if (delegate) {
        // Return gets its own call first; the two end calls follow for any action.
        if (action == EditBoxEndAction::Return)
            delegate->editBoxReturn(this);
        delegate->editBoxEditingDidEnd(this);
        delegate->editBoxEditingDidEndWithAction(this, action);
    }
    release();
}

bool EditBox::keyboardReplaceText(const std::string& text)
{
    // False tells the caller that no box is being edited and the text went nowhere.
    if (!s_editing)
        return false;
    s_editing->replaceText(text);
    return true;
}

bool EditBox::keyboardEndEditing(EditBoxEndAction action)
{
    if (!s_editing)
        return false;
    s_editing->endEditing(action);
    return true;
}

void EditBox::forgetEditingBox()
{
    // Drops the edit without a commit and without telling the observer or the delegate.
    s_editing = nullptr;
}

void EditBox::setKeyboardObserver(std::function<void(EditBox*, bool)> observer)
{
    keyboardObserver() = std::move(observer);
}

void EditBox::setKeyboardCommitter(std::function<void()> committer)
{
    keyboardCommitter() = std::move(committer);
}

// --- Touches and lifecycle ---

void EditBox::onEnter()
{
    Node::onEnter();
    m_touches.attach();
}

void EditBox::onExit()
{
    m_touches.detach();
    // A box that leaves the screen is no longer edited; its delegate may be
    // going away with it, so nobody is told.
    if (s_editing == this) {
        // Cleared before the observer runs, so an endEditing on this box from there returns at
        // once and does not reach the delegate.
        s_editing = nullptr;
        if (keyboardObserver())
            keyboardObserver()(this, false);
    }
    Node::onExit();
}

bool EditBox::onTouchBegan(const Touch& touch)
{
    // Claims the touch without starting the edit, which waits for the lift.
    return m_enabled && hitTest(touch.location);
}

void EditBox::onTouchEnded(const Touch& touch)
{
    // Tested again at the lift: a finger that slid off the box, or a box disabled meanwhile,
    // starts no edit.
    if (m_enabled && hitTest(touch.location))
        beginEditing();
}

} // namespace engine

/*
 * Turns what the keyboard, the input method and the clipboard deliver into new text for the box
 * being edited, and draws the focus frame, composition, caret and layout mark over it. Unfinished
 * text waits either in m_composition, for the system's input method, or in m_composer, and reaches
 * the box through insert(), which hands over the whole new text. No pointer to the box is kept
 * between calls; it is asked for again each time. updateCaret() moves the blink on and draw() only
 * reads its result, so it has to run first.
 */
#include "platform/desktop/TextEntry.h"

#include "engine/scene/Label.h"
#include "engine/scene/ui/EditBox.h"
#include "engine/render/Renderer.h"
#include "platform/desktop/OverlayDrawing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using engine::EditBox;

// A password box shows one bullet for each character being composed, so a syllable of three bytes
// gives one bullet, not three.
std::string shownComposition(const EditBox& box, const std::string& composition)
{
    if (box.getInputFlag() != engine::EditBoxInputFlag::Password)
        return composition;
    std::string bullets;
    for (size_t i = engine::utf8Length(composition); i > 0; --i)
        bullets += "\xE2\x97\x8F";
    return bullets;
}

// The box's size on screen over its size in its own space.
float worldScale(const EditBox& box)
{
    const float height = box.getContentSize().height;
    // A box 50 high in its own space and 100 high on screen gives 2. One without height gives 1,
    // which avoids a division by zero.
    return height > 0 ? box.getWorldBoundingBox().size.height / height : 1;
}

bool isSingleLatinLetter(const std::string& utf8)
{
    return utf8.size() == 1 && HangulComposer::jamoForKey(utf8[0]) != 0;
}

constexpr double kCaretHalfPeriod = 0.5;
constexpr float kCaretWidth = 3;
constexpr float kFocusFrameWidth = 3;
constexpr float kLayoutMarkSize = 40;
constexpr float kLayoutMarkGap = 6;
constexpr engine::Color4B kFocusColor(66, 133, 244, 255);
constexpr engine::Color4B kInkColor(33, 33, 33, 255);

// An empty rectangle is left out altogether; otherwise its position would stretch the union
// towards a place where nothing is drawn.
engine::Rect unite(const engine::Rect& a, const engine::Rect& b)
{
    if (a.size.width <= 0 || a.size.height <= 0)
        return b;
    if (b.size.width <= 0 || b.size.height <= 0)
        return a;
    const float left = std::min(a.minX(), b.minX());
    const float bottom = std::min(a.minY(), b.minY());
    return engine::Rect(left, bottom, std::max(a.maxX(), b.maxX()) - left, std::max(a.maxY(), b.maxY()) - bottom);
}

} // namespace

void TextEntry::commit(const std::string& utf8)
{
    if (!EditBox::getEditingBox())
        return;
    // The note lasts for one commit only. After a touch has put a composed syllable in the box,
    // the same syllable arriving next is dropped, while any other text clears the note and is
    // added as usual.
    if (!m_committedForSystem.empty()) {
        const bool repeat = utf8 == m_committedForSystem;
        m_committedForSystem.clear();
        if (repeat)
            return; // already in the box, committed when the touch came
    }
    m_composition.clear();
    if (m_layout == Layout::Hangul && isSingleLatinLetter(utf8)) {
        // The insert does nothing when type() hands back no finished text; the letter then shows
        // only through composition().
        insert(m_composer.type(utf8[0]));
        restartCaret();
        return;
    }
    // The syllable in progress goes in ahead of the new text, so a space typed after it lands
    // behind it.
    insert(m_composer.flush() + utf8);
}

bool TextEntry::compose(const std::string& utf8)
{
    const std::string next = EditBox::getEditingBox() ? utf8 : std::string();
    // The system's input method is composing: its text wins over the built-in composer.
    if (!next.empty() && m_composer.composing())
        insert(m_composer.flush());
    // New composing text means the next commit belongs to it, even if it equals the earlier one.
    // An empty text leaves the note alone, as the input method may clear its composition before it
    // sends the commit.
    if (!next.empty())
        m_committedForSystem.clear();
    if (next == m_composition)
        return false;
    m_composition = next;
    restartCaret();
    return true;
}

std::string TextEntry::composition() const
{
    return m_composition.empty() ? m_composer.composition() : m_composition;
}

void TextEntry::backspace()
{
    EditBox* box = EditBox::getEditingBox();
    if (!box)
        return;
    restartCaret();
    // While the system composes a syllable, its input method takes the key.
    if (!m_composition.empty() || m_composer.backspace())
        return;
    const std::string& text = box->getText();
    if (text.empty())
        return;
    // Counted in characters, not bytes, so a multi-byte character is removed whole: three
    // characters are cut to two.
    const size_t length = engine::utf8Length(text);
    // A limit of zero is no limit: the last character goes by hand.
    EditBox::keyboardReplaceText(length <= 1 ? std::string()
                                             : engine::truncateUtf8(text, static_cast<int>(length) - 1));
}

void TextEntry::pressReturn()
{
    if (!EditBox::getEditingBox())
        return;
    // This has to come before the edit ends, because editingEnded() throws away whatever is still
    // being composed.
    commitPending();
    EditBox::keyboardEndEditing(engine::EditBoxEndAction::Return);
}

void TextEntry::paste(const std::string& utf8)
{
    if (!EditBox::getEditingBox() || utf8.empty())
        return;
    commitPending();
    // One line, as the phone's keyboard pastes into a one-line box.
    std::string line;
    // Each of these bytes becomes its own space, so "a\r\nb" turns into "a", two spaces and "b".
    // Working by bytes cannot split a character: in UTF-8 the bytes of a multi-byte character are
    // all 0x80 or above.
    for (char c : utf8)
        line += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    insert(line);
    restartCaret();
}

void TextEntry::touchBeganAt(engine::Vec2 designPoint)
{
    EditBox* box = EditBox::getEditingBox();
    if (!box)
        return;
    commitPending();
    if (!box->getWorldBoundingBox().containsPoint(designPoint))
        EditBox::keyboardEndEditing(engine::EditBoxEndAction::Unknown);
}

void TextEntry::editingEnded()
{
    m_composition.clear();
    // Only empties the composer; the text it returns is dropped.
    m_composer.flush();
    m_committedForSystem.clear();
    restartCaret();
}

void TextEntry::toggleLayout()
{
    setLayout(m_layout == Layout::Hangul ? Layout::Latin : Layout::Hangul);
}

void TextEntry::setLayout(Layout layout)
{
    insert(m_composer.flush());
    m_layout = layout;
}

void TextEntry::insert(const std::string& utf8)
{
    EditBox* box = EditBox::getEditingBox();
    if (box && !utf8.empty())
        EditBox::keyboardReplaceText(box->getText() + utf8);
}

void TextEntry::commitPending()
{
    if (!m_composition.empty()) {
        m_committedForSystem = m_composition;
        const std::string text = std::move(m_composition);
        // A moved-from string has no guaranteed content, hence the clear. It comes before insert()
        // so that the syllable is no longer reported as composing when the box's text changes.
        m_composition.clear();
        insert(text);
    }
    insert(m_composer.flush());
}

bool TextEntry::updateCaret(double now)
{
    const bool wasShown = m_caretShown;
    if (!EditBox::getEditingBox()) {
        m_caretShown = false;
        m_caretRestart = true;
    } else if (m_caretRestart) {
        m_caretSince = now;
        m_caretRestart = false;
        m_caretShown = true;
    } else {
        // Even half periods show the caret, odd ones hide it. With m_caretSince at 10.0, a time of
        // 10.3 gives 0 (shown), 10.7 gives 1 (hidden) and 11.1 gives 2 (shown).
        m_caretShown = static_cast<long long>((now - m_caretSince) / kCaretHalfPeriod) % 2 == 0;
    }
    return wasShown != m_caretShown;
}

double TextEntry::secondsUntilCaretTurns(double now) const
{
    if (!EditBox::getEditingBox())
        return std::numeric_limits<double>::infinity();
    // The restart is still waiting for updateCaret(), so a frame is due at once.
    if (m_caretRestart)
        return 0;
    const double phase = std::max(0.0, now - m_caretSince);
    // The time to the end of the current half period: 0.7 seconds in, the next turn is at 1.0, so
    // 0.3 remain. Exactly on a turn, the answer is a full half period.
    return (std::floor(phase / kCaretHalfPeriod) + 1) * kCaretHalfPeriod - phase;
}

engine::Rect TextEntry::compositionRect() const
{
    const EditBox* box = EditBox::getEditingBox();
    const std::string shown = composition();
    if (!box || shown.empty())
        return {};
    const engine::Label* label = box->getTextLabel();
    const engine::Rect labelBox = label->getWorldBoundingBox();
    const float fontSize = label->getFontSize() * worldScale(*box);
    // An empty box shows its placeholder: the composing text starts where it does.
    const float left = box->getText().empty() ? labelBox.minX() : labelBox.maxX();
    const float width = OverlayDrawing::lineWidth(shownComposition(*box, shown), fontSize) + 4;
    // With a font size of 20 and a box scale of 2, fontSize is 40 and the strip is 52 high, 26 to
    // either side of the label's middle.
    const float height = fontSize * 1.3f;
    return engine::Rect(left, labelBox.midY() - height / 2, width, height);
}

engine::Rect TextEntry::caretRect() const
{
    const EditBox* box = EditBox::getEditingBox();
    if (!box)
        return {};
    const engine::Label* label = box->getTextLabel();
    const engine::Rect labelBox = label->getWorldBoundingBox();
    const engine::Rect boxRect = box->getWorldBoundingBox();
    // At least 4 stay free above and below: a font size of 30 at scale 1 asks for 36, but a box 40
    // high allows 32.
    const float height = std::min(label->getFontSize() * worldScale(*box) * 1.2f, boxRect.size.height - 8);
    const engine::Rect composing = compositionRect();
    // The caret follows the composing text if there is any, else stands at the placeholder's start
    // in an empty box, else at the text's end. The clamp below needs a box at least 9 wide, since
    // its lower bound must not exceed its upper one.
    float x =
        composing.size.width > 0 ? composing.maxX() : (box->getText().empty() ? labelBox.minX() : labelBox.maxX());
    // A long text runs to the box's edge; the caret stays inside the box.
    x = std::clamp(x, boxRect.minX() + kFocusFrameWidth, boxRect.maxX() - kFocusFrameWidth - kCaretWidth);
    return engine::Rect(x, boxRect.midY() - height / 2, kCaretWidth, height);
}

engine::Rect TextEntry::layoutMarkRect() const
{
    const EditBox* box = EditBox::getEditingBox();
    if (!box)
        return {};
    const engine::Rect boxRect = box->getWorldBoundingBox();
    const float right = engine::Renderer::kFrameWidth;
    // Beside the box where the screen has room, else inside its right end.
    float left = boxRect.maxX() + kLayoutMarkGap;
    // The mark needs 46 to the right of the box, the gap and its own 40. Without that room it ends
    // 5 inside the box's right edge.
    if (left + kLayoutMarkSize > right)
        left = boxRect.maxX() - kFocusFrameWidth - kLayoutMarkSize - 2;
    return engine::Rect(left, boxRect.midY() - kLayoutMarkSize / 2, kLayoutMarkSize, kLayoutMarkSize);
}

engine::Rect TextEntry::decorationRect() const
{
    const EditBox* box = EditBox::getEditingBox();
    if (!box)
        return {};
    engine::Rect frame = box->getWorldBoundingBox();
    frame = engine::Rect(frame.minX() - kFocusFrameWidth, frame.minY() - kFocusFrameWidth,
                         frame.size.width + 2 * kFocusFrameWidth, frame.size.height + 2 * kFocusFrameWidth);
    // The caret needs no share of its own, because caretRect() keeps it within the box. The mark
    // and the composing text can both reach beyond the frame.
    return unite(unite(frame, layoutMarkRect()), compositionRect());
}

void TextEntry::draw(engine::Canvas& canvas) const
{
    const EditBox* box = EditBox::getEditingBox();
    if (!box)
        return;
    // The focus frame around the box.
    const engine::Rect b = box->getWorldBoundingBox();
    const float w = kFocusFrameWidth;
    // The four strips lie outside the box and leave its text uncovered. The two horizontal ones
    // include the corners, so the vertical ones are only as high as the box.
    OverlayDrawing::fill(canvas, engine::Rect(b.minX() - w, b.minY() - w, b.size.width + 2 * w, w), kFocusColor);
    OverlayDrawing::fill(canvas, engine::Rect(b.minX() - w, b.maxY(), b.size.width + 2 * w, w), kFocusColor);
    OverlayDrawing::fill(canvas, engine::Rect(b.minX() - w, b.minY(), w, b.size.height), kFocusColor);
    OverlayDrawing::fill(canvas, engine::Rect(b.maxX(), b.minY(), w, b.size.height), kFocusColor);

    const engine::Rect rect = compositionRect();
    if (rect.size.width > 0) {
        const float fontSize = box->getTextLabel()->getFontSize() * worldScale(*box);
        OverlayDrawing::fill(canvas, rect, engine::Color4B(255, 249, 196, 255));
        // Uses the same shownComposition() text that compositionRect() measured, so a password
        // stays hidden and the bullets fit the strip.
        OverlayDrawing::text(canvas, shownComposition(*box, composition()), rect, fontSize, kInkColor);
        // Underlined, as input methods mark what is not yet committed.
        OverlayDrawing::fill(canvas, engine::Rect(rect.minX(), rect.minY(), rect.size.width, 2), kInkColor);
    }
    if (m_caretShown)
        drawCaret(canvas);

    // Drawn last, so it stays visible over the text when it has to sit inside the box.
    const engine::Rect mark = layoutMarkRect();
    OverlayDrawing::fill(canvas, mark, kFocusColor);
    OverlayDrawing::text(canvas, m_layout == Layout::Hangul ? "\xED\x95\x9C" : "A", mark, kLayoutMarkSize * 0.6f,
                         engine::Color4B(255, 255, 255, 255));
}

void TextEntry::drawCaret(engine::Canvas& canvas) const
{
    // Does not look at m_caretShown; the caller decides whether the caret is due.
    OverlayDrawing::fill(canvas, caretRect(), kInkColor);
}

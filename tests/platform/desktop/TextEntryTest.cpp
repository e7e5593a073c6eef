// The desktop keyboard against a real edit box: what the game hears of typed,
// composed and deleted text, Enter, and a touch outside the box.

#include "engine/render/Canvas.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/ui/EditBox.h"
#include "platform/desktop/TextEntry.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace {

// Puts every callback into one list as text, so a test compares the order of the events as well as
// their content.
class Recorder : public engine::EditBoxDelegate {
public:
    void editBoxTextChanged(engine::EditBox*, const std::string& text) override { events.push_back("changed:" + text); }
    void editBoxReturn(engine::EditBox*) override { events.push_back("return"); }
    void editBoxEditingDidEndWithAction(engine::EditBox*, engine::EditBoxEndAction action) override
    {
        // The action is logged as its enum number: the tests see 0 for Unknown and 3 after Enter.
        events.push_back("ended:" + std::to_string(static_cast<int>(action)));
    }
    std::vector<std::string> events;
};

// Each test starts with the box already being edited in the Latin layout, so committed text
// reaches it unchanged unless the test switches to Hangul.
class TextEntryTest : public ::testing::Test {
protected:
    TextEntryTest()
    {
        // The box is never added to a scene, so the fixture holds its own reference until the
        // destructor releases it.
        box->retain();
        box->setPosition(360, 600); // covers x 160..560, y 560..640
        // The limit counts characters, not bytes: "한글ab" fills it with four characters in eight
        // bytes.
        box->setMaxLength(4);
        box->setDelegate(&recorder);
        box->beginEditing();
        // What the system's input method delivers, letter for letter.
        entry.setLayout(TextEntry::Layout::Latin);
    }
    ~TextEntryTest() override
    {
        // The edit ends while the recorder is still the delegate and still alive; only then is the
        // delegate cleared and the box let go.
        box->endEditing(engine::EditBoxEndAction::Unknown);
        box->setDelegate(nullptr);
        box->release();
        engine::Director::getInstance().reset();
    }

    Recorder recorder;
    engine::EditBox* box = engine::EditBox::create(engine::Size(400, 80), "");
    TextEntry entry;
};

TEST_F(TextEntryTest, ComposingIsShownButOnlyCommittedSyllablesReachTheGame)
{
    EXPECT_TRUE(entry.compose("ㅎ"));
    EXPECT_TRUE(entry.compose("하"));
    // The return value tells whether the shown composition changed, so repeating "하" gives false.
    EXPECT_FALSE(entry.compose("하")) << "the same composition changes nothing on screen";
    EXPECT_GT(entry.compositionRect().size.width, 0);
    EXPECT_TRUE(recorder.events.empty());

    entry.commit("한");
    EXPECT_TRUE(entry.composition().empty());
    entry.commit("글ab");
    entry.commit("c"); // past the limit of four characters
    EXPECT_EQ(box->getText(), "한글ab");
    // Each commit raises one event, however many characters it brings. The refused "c" raises one
    // too, with the text unchanged.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"changed:한", "changed:한글ab", "changed:한글ab"}));
}

TEST_F(TextEntryTest, BackspaceTakesWholeCharactersAndLeavesCompositionToTheInputMethod)
{
    entry.commit("가a");
    entry.compose("ㄴ");
    // With "ㄴ" being composed, the key belongs to the input method, so the box keeps "가a".
    // Composing an empty string withdraws the syllable and gives backspace back to the box.
    entry.backspace();
    EXPECT_EQ(box->getText(), "가a");
    entry.compose("");

    for (const char* expected : {"가", "", ""}) {
        entry.backspace();
        EXPECT_EQ(box->getText(), expected);
    }
    EXPECT_EQ(recorder.events.back(), "changed:") << "an empty box hears no further backspace";
    // One commit and two deletions make three events; the third backspace finds the box empty and
    // adds none.
    EXPECT_EQ(recorder.events.size(), 3u);
}

TEST_F(TextEntryTest, EnterCommitsTheSyllableBeingComposedAndSubmitsAtOnce)
{
    entry.commit("호랑");
    entry.compose("이");
    // Order matters here: the pending syllable goes in first, then the return is reported, then
    // the end, so a delegate judging on return already has "호랑이".
    entry.pressReturn();
    EXPECT_FALSE(box->isEditing()) << "one Enter submits, as on a phone";
    entry.commit("이"); // the input method's own late commit adds nothing
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"changed:호랑", "changed:호랑이", "return", "ended:3"}));
}

TEST_F(TextEntryTest, ATouchCommitsTheSyllableAndEndsTheEditOnlyOutsideTheBox)
{
    entry.touchBeganAt({360, 600});
    // Just inside the top left corner, five units from either edge. With nothing composed, these
    // two touches leave no event behind.
    entry.touchBeganAt({165, 635});
    EXPECT_TRUE(box->isEditing());
    entry.compose("가");
    entry.touchBeganAt({360, 600});
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(box->getText(), "가") << "a touch inside commits too";
    // The touch has already committed this syllable, so the input method's copy is swallowed
    // without an event: the list below holds "changed:가" once.
    entry.commit("가");
    EXPECT_EQ(box->getText(), "가") << "and the input method's own commit of it is not added twice";
    entry.compose("ㄱ");
    // The box ends at y 640, so this touch is outside: "ㄱ" is committed first, then the edit ends.
    entry.touchBeganAt({360, 700});
    EXPECT_FALSE(box->isEditing());
    EXPECT_TRUE(entry.composition().empty());
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"changed:가", "changed:가ㄱ", "ended:0"}));
}

TEST_F(TextEntryTest, TheBuiltInComposerTurnsLatinLettersIntoSyllables)
{
    entry.setLayout(TextEntry::Layout::Hangul);
    // The keys give ㅇㅏㄴ ㄴㅕㅇ. The second "s" cannot join 안, so it commits that syllable and starts
    // the next, which the last "d" closes to 녕.
    for (const char* key : {"d", "k", "s", "s", "u", "d"})
        entry.commit(key);
    EXPECT_EQ(box->getText(), "안") << "the syllable being composed is not the box's yet";
    EXPECT_EQ(entry.composition(), "녕");
    EXPECT_GT(entry.compositionRect().size.width, 0);

    // The built-in composer takes back one letter, not the syllable: 녕 loses its final ㅇ. Compare
    // the system's composition, which backspace leaves alone.
    entry.backspace();
    EXPECT_EQ(entry.composition(), "녀");
    entry.toggleLayout(); // switching commits
    EXPECT_EQ(box->getText(), "안녀");
    entry.commit("d");
    EXPECT_EQ(box->getText(), "안녀d");
    entry.toggleLayout();
    entry.commit("r");
    // The built-in composer's pending "ㄱ" is committed before the system's text replaces it. That
    // fills the box to its four characters, yet "한" is still shown as composition.
    entry.compose("한"); // a system input method starts composing: its text wins
    EXPECT_EQ(box->getText(), "안녀dㄱ");
    EXPECT_EQ(entry.composition(), "한");
}

TEST_F(TextEntryTest, EndingTheEditAnyWayKeepsTheSyllable)
{
    // The window hands the committer to the edit box; the game's own end of
    // the edit then commits too.
    engine::EditBox::setKeyboardCommitter([this] { entry.commitPending(); });
    entry.setLayout(TextEntry::Layout::Hangul);
    for (const char* key : {"g", "k", "s"})
        entry.commit(key);
    box->endEditing(engine::EditBoxEndAction::Unknown);
    // The committer captures this fixture, so it is cleared before the fixture is destroyed; the
    // edit box would otherwise keep a call into a dead object.
    engine::EditBox::setKeyboardCommitter(nullptr);
    EXPECT_EQ(box->getText(), "한");
    // The change comes before the end, so the delegate has the full text when the edit closes.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"changed:한", "ended:0"}));
}

TEST_F(TextEntryTest, PastedTextIsOneLineWithinTheLimit)
{
    box->setMaxLength(7);
    entry.commit("가");
    // The line break turns into a space and counts as a character: 가나다, the space and 라마바 make
    // seven, and 사아 is cut off. A further paste into the full box changes nothing.
    entry.paste("나다\n라마바사아");
    EXPECT_EQ(box->getText(), "가나다 라마바");
    entry.paste("자");
    EXPECT_EQ(box->getText(), "가나다 라마바");
}

TEST_F(TextEntryTest, TheCaretBlinksAndStaysInsideTheBox)
{
    ASSERT_TRUE(entry.caretShown());
    // Times are in seconds and passed in by the caller, so the test needs no real waiting. The
    // first update starts the half-second phase: the turn is due at 10.5, which is 0.3 after 10.2.
    entry.updateCaret(10.0);
    EXPECT_NEAR(entry.secondsUntilCaretTurns(10.2), 0.3, 1e-9) << "the window sleeps until the turn";
    EXPECT_FALSE(entry.updateCaret(10.49));
    // True means the caret changed between shown and hidden and needs a redraw.
    EXPECT_TRUE(entry.updateCaret(10.51));
    EXPECT_FALSE(entry.caretShown());
    // The next turn stays at 11.0, counted from the start of the blink and not from this late
    // update, so 0.49 remains instead of 0.5.
    EXPECT_NEAR(entry.secondsUntilCaretTurns(10.51), 0.49, 1e-9);
    EXPECT_TRUE(entry.updateCaret(11.01));
    EXPECT_TRUE(entry.caretShown());
    entry.commit("a");
    entry.updateCaret(11.3);
    EXPECT_TRUE(entry.caretShown()) << "typing restarts the blink";

    const engine::Rect boxRect = box->getWorldBoundingBox();
    // The two extremes of the caret's position: an empty box and one filled to its limit.
    for (const std::string text : {"", "abcd"}) {
        engine::EditBox::keyboardReplaceText(text);
        const engine::Rect caret = entry.caretRect();
        SCOPED_TRACE(text);
        EXPECT_GE(caret.minX(), boxRect.minX());
        EXPECT_LE(caret.maxX(), boxRect.maxX());
        EXPECT_GE(caret.minY(), boxRect.minY());
        EXPECT_LE(caret.maxY(), boxRect.maxY());
    }
    // A blink redraws the caret alone: far less than the box.
    const engine::Rect caret = entry.caretRect();
    // For a box of 400 by 80 the bound is 1600 square units.
    EXPECT_LT(caret.size.width * caret.size.height, boxRect.size.width * boxRect.size.height / 20);

    box->endEditing(engine::EditBoxEndAction::Unknown);
    entry.updateCaret(12);
    EXPECT_FALSE(entry.caretShown());
    // Infinity lets a caller take the value as a sleep time without a special case for no edit.
    EXPECT_TRUE(std::isinf(entry.secondsUntilCaretTurns(12))) << "no box, no blink to wake for";
    EXPECT_EQ(entry.decorationRect().size.width, 0);
}

TEST_F(TextEntryTest, ComposingTextIsDrawnAfterTheBoxText)
{
    entry.commit("ab");
    entry.compose("가");
    const engine::Rect rect = entry.compositionRect();
    const engine::Rect label = box->getTextLabel()->getWorldBoundingBox();
    // The composition begins where the label of the committed text ends, within half a unit.
    EXPECT_NEAR(rect.minX(), label.maxX(), 0.5);

    engine::Canvas canvas(720, 1280);
    // The canvas starts black, so the light pixel checked below can only come from what the entry
    // draws.
    canvas.clear(engine::Color4B(0, 0, 0, 255));
    entry.draw(canvas);
    // Design y grows upward and pixel rows count downward, hence the subtraction from 1280. This
    // is the bottom row of the composition, at its middle.
    const engine::Color4B underline =
        canvas.pixelAt(static_cast<int>(rect.midX()), 1280 - static_cast<int>(rect.minY()) - 1);
    // One pixel in from the left edge and one row below the top edge.
    const engine::Color4B face =
        canvas.pixelAt(static_cast<int>(rect.minX()) + 1, 1280 - static_cast<int>(rect.maxY()) + 1);
    EXPECT_LT(underline.r, 64);
    EXPECT_GT(face.r, 200);

    // Nothing composed, nothing drawn.
    entry.compose("");
    EXPECT_EQ(entry.compositionRect().size.width, 0);
}

} // namespace

// The desktop keyboard against a real edit box: what the game hears of typed,
// composed and deleted text, Enter, and a touch outside the box.

#include "engine/render/Canvas.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/ui/EditBox.h"
#include "platform/desktop/TextEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Recorder : public engine::EditBoxDelegate {
public:
    void editBoxTextChanged(engine::EditBox*, const std::string& text) override { events.push_back("changed:" + text); }
    void editBoxReturn(engine::EditBox*) override { events.push_back("return"); }
    void editBoxEditingDidEndWithAction(engine::EditBox*, engine::EditBoxEndAction action) override
    {
        events.push_back("ended:" + std::to_string(static_cast<int>(action)));
    }
    std::vector<std::string> events;
};

class TextEntryTest : public ::testing::Test {
protected:
    TextEntryTest()
    {
        box->retain();
        box->setPosition(360, 600); // covers x 160..560, y 560..640
        box->setMaxLength(4);
        box->setDelegate(&recorder);
        box->beginEditing();
    }
    ~TextEntryTest() override
    {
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
    EXPECT_FALSE(entry.compose("하")) << "the same composition changes nothing on screen";
    EXPECT_GT(entry.compositionRect().size.width, 0);
    EXPECT_TRUE(recorder.events.empty());

    entry.commit("한");
    EXPECT_TRUE(entry.composition().empty());
    entry.commit("글ab");
    entry.commit("c"); // past the limit of four characters
    EXPECT_EQ(box->getText(), "한글ab");
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"changed:한", "changed:한글ab", "changed:한글ab"}));
}

TEST_F(TextEntryTest, BackspaceTakesWholeCharactersAndLeavesCompositionToTheInputMethod)
{
    entry.commit("가a");
    entry.compose("ㄴ");
    entry.backspace();
    EXPECT_EQ(box->getText(), "가a");
    entry.compose("");

    for (const char* expected : {"가", "", ""}) {
        entry.backspace();
        EXPECT_EQ(box->getText(), expected);
    }
    EXPECT_EQ(recorder.events.back(), "changed:") << "an empty box hears no further backspace";
    EXPECT_EQ(recorder.events.size(), 3u);
}

TEST_F(TextEntryTest, EnterEndsWithTheReturnActionOnceTheSyllableIsCommitted)
{
    entry.compose("하");
    entry.pressReturn();
    EXPECT_TRUE(box->isEditing()) << "the input method commits first";
    entry.commit("하");
    entry.pressReturn();
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"changed:하", "return", "ended:3"}));
}

TEST_F(TextEntryTest, ATouchOutsideTheBoxEndsTheEditAndOneInsideDoesNot)
{
    entry.touchBeganAt({360, 600});
    entry.touchBeganAt({165, 635});
    EXPECT_TRUE(box->isEditing());
    entry.compose("ㄱ");
    entry.touchBeganAt({360, 700});
    EXPECT_FALSE(box->isEditing());
    EXPECT_TRUE(entry.composition().empty());
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"ended:0"}));
}

TEST_F(TextEntryTest, ComposingTextIsDrawnAfterTheBoxText)
{
    entry.commit("ab");
    entry.compose("가");
    const engine::Rect rect = entry.compositionRect();
    const engine::Rect label = box->getTextLabel()->getWorldBoundingBox();
    EXPECT_NEAR(rect.minX(), label.maxX(), 0.5);

    engine::Canvas canvas(720, 1280);
    canvas.clear(engine::Color4B(0, 0, 0, 255));
    entry.draw(canvas);
    const engine::Color4B underline = canvas.pixelAt(static_cast<int>(rect.midX()), 1280 - static_cast<int>(rect.minY()) - 1);
    const engine::Color4B face = canvas.pixelAt(static_cast<int>(rect.minX()) + 1, 1280 - static_cast<int>(rect.maxY()) + 1);
    EXPECT_LT(underline.r, 64);
    EXPECT_GT(face.r, 200);

    // Nothing composed, nothing drawn.
    entry.compose("");
    EXPECT_EQ(entry.compositionRect().size.width, 0);
}

} // namespace

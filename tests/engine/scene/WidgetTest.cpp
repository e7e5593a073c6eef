/*
 * Drives menus, buttons, scroll views, edit boxes, sprites, progress bars and labels through
 * touches and frames, and checks what they report and where things end up. Touch points are in
 * design coordinates, and a widget reacts after it has been added to the running scene. A vertical
 * scroll view's position is the y of its inner container: view height minus content height at the
 * top, 0 at the bottom.
 */
#include "SceneFixture.h"

#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/ui/Button.h"
#include "engine/scene/ui/EditBox.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"
#include "engine/scene/ui/ScrollView.h"

#include <cmath>
#include <vector>

using namespace engine;

namespace {

using TouchType = Button::TouchEventType;
using WidgetTest = SceneFixture;

TEST_F(WidgetTest, MenuItemActivatesOnlyWhenTheTouchEndsOnIt)
{
    const std::string normal = image("n.png", 100, 50), selected = image("s.png", 100, 50);
    int activations = 0;
    auto* item = MenuItemImage::create(normal, selected, [&](Ref*) { ++activations; });
    item->setAnchorPoint(Vec2(0, 0));
    item->setPosition(100, 100);
    scene->addChild(Menu::create({item}));

    // The item covers (100, 100) to (200, 150), so (150, 125) and (120, 110) are on it and (300,
    // 300) is not.
    touch(TouchPhase::Began, 150, 125);
    EXPECT_EQ(item->getImagePath(), selected) << "pressed look while the finger is down";
    touch(TouchPhase::Moved, 300, 300);
    EXPECT_EQ(item->getImagePath(), normal) << "off the item it lets go";
    touch(TouchPhase::Moved, 120, 110);
    EXPECT_EQ(item->getImagePath(), selected);
    // Leaving and coming back keeps the touch alive; what counts is where the finger lifts.
    touch(TouchPhase::Ended, 120, 110);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(item->getImagePath(), normal);

    touch(TouchPhase::Began, 150, 125);
    touch(TouchPhase::Ended, 300, 300);
    EXPECT_EQ(activations, 1) << "a touch that ends outside activates nothing";
    touch(TouchPhase::Began, 150, 125);
    // A cancelled touch activates nothing even though it is still over the item.
    touch(TouchPhase::Cancelled, 150, 125);
    EXPECT_EQ(activations, 1);
}

TEST_F(WidgetTest, MenuItemCallbackMayRemoveItsOwnMenu)
{
    auto* item = MenuItemImage::create(image("n.png", 100, 50), image("s.png", 100, 50));
    Menu* menu = Menu::create({item});
    Node* popup = Layer::create();
    popup->addChild(menu);
    scene->addChild(popup);
    frames(1); // the tree holds the only references
    int closed = 0;
    // The popup pointer is captured by value and the counter is bumped after the removal, so the
    // callback has to stay intact until it returns, although its item has just lost its last
    // reference.
    item->setCallback([&, popup](Ref*) {
        popup->removeFromParent();
        ++closed;
    });
    item->setPosition(50, 25);
    tap(50, 25);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // The same spot is now empty, so the count must stay at 1.
    tap(50, 25);
    EXPECT_EQ(closed, 1);
}

TEST_F(WidgetTest, ButtonReportsItsTouchAndCancelsOneThatEndsOutside)
{
    const std::string normal = image("n.png", 100, 100), pressed = image("p.png", 100, 100),
                      disabled = image("d.png", 100, 100);
    Button* button = Button::create(normal, pressed, disabled);
    button->setPosition(200, 200);
    scene->addChild(button);
    std::vector<TouchType> events;
    button->addTouchEventListener([&](Ref*, TouchType type) { events.push_back(type); });

    // The button is centred on (200, 200) and spans 150 to 250 both ways, so (210, 190) and (220,
    // 180) are inside while (400, 400) is not.
    touch(TouchPhase::Began, 210, 190);
    EXPECT_EQ(button->getImagePath(), pressed);
    touch(TouchPhase::Moved, 220, 180);
    touch(TouchPhase::Ended, 220, 180);
    EXPECT_EQ(events, (std::vector<TouchType>{TouchType::Began, TouchType::Moved, TouchType::Ended}));
    EXPECT_EQ(button->getTouchBeganPosition(), Vec2(210, 190));
    EXPECT_EQ(button->getTouchEndPosition(), Vec2(220, 180));

    events.clear();
    touch(TouchPhase::Began, 210, 190);
    // Moving off the button is still reported as Moved; only the look goes back to normal. The
    // finger lifting outside is what turns the end into Cancelled.
    touch(TouchPhase::Moved, 400, 400);
    EXPECT_EQ(button->getImagePath(), normal);
    touch(TouchPhase::Ended, 400, 400);
    EXPECT_EQ(events, (std::vector<TouchType>{TouchType::Began, TouchType::Moved, TouchType::Cancelled}));

    events.clear();
    button->setEnabled(false);
    EXPECT_EQ(button->getImagePath(), disabled);
    EXPECT_FALSE(touch(TouchPhase::Began, 210, 190)) << "a disabled button lets the touch through";
    // The touch was not claimed at its start, so its end must not reach the listener either.
    touch(TouchPhase::Ended, 210, 190);
    EXPECT_TRUE(events.empty());
}

TEST_F(WidgetTest, DragInAScrollViewCancelsTheButtonUnderIt)
{
    ScrollView* view = ScrollView::create();
    view->setContentSize(Size(400, 400));
    view->setInnerContainerSize(Size(400, 1000));
    view->setDirection(ScrollDirection::Vertical);
    scene->addChild(view);
    Button* button = Button::create(image("cell.png", 200, 200));
    // The content starts at y 400 - 1000 = -600, so content y 900 appears at 300 on screen, where
    // the touches below land.
    button->setPosition(200, 900); // near the top of the content, which shows first
    view->addChild(button);
    ASSERT_TRUE(button->isShown());
    std::vector<TouchType> events;
    button->addTouchEventListener([&](Ref*, TouchType type) { events.push_back(type); });

    // A small wobble stays a tap.
    touch(TouchPhase::Began, 200, 300);
    // Six units are under the drag threshold, so the button keeps the touch and the content stays
    // at its top.
    touch(TouchPhase::Moved, 200, 306);
    touch(TouchPhase::Ended, 200, 306);
    EXPECT_EQ(events, (std::vector<TouchType>{TouchType::Began, TouchType::Moved, TouchType::Ended}));
    EXPECT_FLOAT_EQ(view->getScrolledPercentVertical(), 0);

    events.clear();
    touch(TouchPhase::Began, 200, 300);
    touch(TouchPhase::Moved, 200, 330); // past the threshold: the view takes the touch
    touch(TouchPhase::Moved, 200, 430);
    touch(TouchPhase::Ended, 200, 430);
    // Once the view takes over, the button gets one Cancelled in place of the later moves and the
    // end.
    EXPECT_EQ(events, (std::vector<TouchType>{TouchType::Began, TouchType::Cancelled}));
    EXPECT_FALSE(button->isHighlighted());
    // The 30 units that passed the threshold do not scroll; the move from 330 to 430 does, giving
    // -600 + 100 = -500.
    EXPECT_NEAR(view->getInnerContainer()->getPositionY(), -600 + 100, 1e-3) << "content followed the finger";
}

TEST_F(WidgetTest, ScrollViewBouncesBackAndScrollsToAPercentageOverTime)
{
    ScrollView* view = ScrollView::create();
    view->setContentSize(Size(400, 400));
    // 1000 units of content lie outside the view, so the top is at y -1000 and each percent is
    // worth 10.
    view->setInnerContainerSize(Size(400, 1400));
    view->setBounceEnabled(true);
    scene->addChild(view);

    // Dragging down at the top pulls the content past its end; it springs back.
    touch(TouchPhase::Began, 100, 100);
    touch(TouchPhase::Moved, 100, 80);
    touch(TouchPhase::Moved, 100, 0);
    // With bouncing enabled a drag may go beyond the end, so the content sits below -1000 until
    // the finger lifts.
    EXPECT_LT(view->getInnerContainer()->getPositionY(), -1000);
    touch(TouchPhase::Ended, 100, 0);
    // Half a second is enough for the spring to bring the content back to the top.
    frames(30);
    EXPECT_NEAR(view->getInnerContainer()->getPositionY(), -1000, 1e-3);

    view->scrollToPercentVertical(40, 0.2f, true);
    // 0.2 s is 12 frames, so after 6 the scroll is halfway and after 12 it has arrived and
    // stopped.
    frames(6);
    EXPECT_TRUE(view->isScrolling());
    frames(6);
    EXPECT_FALSE(view->isScrolling());
    EXPECT_NEAR(view->getScrolledPercentVertical(), 40, 1e-3);
    view->jumpToBottom();
    EXPECT_NEAR(view->getInnerContainer()->getPositionY(), 0, 1e-3);
}

TEST_F(WidgetTest, ScrollRequestsThatAreNotNumbersLeaveTheContentWhereItIs)
{
    ScrollView* view = ScrollView::create();
    view->setContentSize(Size(400, 400));
    view->setInnerContainerSize(Size(400, 1400));
    scene->addChild(view);
    // Halfway, at y -500, so a bad request that sent the content to either end would show.
    view->jumpToPercentVertical(50);
    const Vec2 before = view->getInnerContainer()->getPosition();
    const float nan = std::nanf("");
    // Comparisons with NaN are false, so a plain range check can let it pass and spoil the
    // position for good.
    view->jumpToPercentVertical(nan);
    view->jumpToPercentHorizontal(nan);
    view->scrollToPercentVertical(nan, 0.2f, true);
    // Gives an animated scroll the chance to move the content, had the request wrongly started
    // one.
    frames(2);
    EXPECT_EQ(view->getInnerContainer()->getPosition(), before);
    EXPECT_FALSE(view->isScrolling());
}

TEST_F(WidgetTest, TheWheelScrollsTheViewUnderThePointerWithinItsEnds)
{
    ScrollView* list = ScrollView::create();
    list->setContentSize(Size(400, 400));
    list->setInnerContainerSize(Size(400, 1400));
    scene->addChild(list);
    ScrollView* strip = ScrollView::create(); // in front, sideways only
    strip->setDirection(ScrollDirection::Horizontal);
    strip->setPosition(0, 300);
    strip->setContentSize(Size(400, 100));
    strip->setInnerContainerSize(Size(1000, 100));
    scene->addChild(strip);

    // The strip covers y 300 to 400 and lies over the list, so (200, 350) is in both and goes to
    // the one in front. (200, 100) is in the list alone, and x 500 is beyond both.
    EXPECT_EQ(ScrollView::at(scene, Vec2(200, 350)), strip);
    EXPECT_EQ(ScrollView::at(scene, Vec2(200, 100)), list);
    EXPECT_EQ(ScrollView::at(scene, Vec2(500, 100)), nullptr);
    strip->setVisible(false);
    // A hidden view is passed over in favour of what lies behind it; one with touch disabled is
    // not found either.
    EXPECT_EQ(ScrollView::at(scene, Vec2(200, 350)), list);
    list->setTouchEnabled(false);
    EXPECT_EQ(ScrollView::at(scene, Vec2(200, 100)), nullptr);

    Node* content = list->getInnerContainer();
    ASSERT_NEAR(content->getPositionY(), -1000, 1e-3); // the top shows first
    list->scrollBy(Vec2(50, 300));
    // -1000 + 300 = -700, and the sideways 50 is dropped because the list scrolls vertically.
    EXPECT_EQ(content->getPosition(), Vec2(0, -700)) << "a vertical list moves only up and down";
    list->scrollBy(Vec2(0, 5000));
    EXPECT_EQ(content->getPosition(), Vec2(0, 0)) << "and stops at its bottom";
    strip->getInnerContainer()->setPosition(0, 0);
    // Calling scrollBy directly works on the strip although it is hidden. The vertical 40 is
    // dropped.
    strip->scrollBy(Vec2(-250, 40));
    EXPECT_EQ(strip->getInnerContainer()->getPosition(), Vec2(-250, 0));
    strip->scrollBy(Vec2(-1000, 0));
    // -250 - 1000 would be -1250, but the right end is at 400 - 1000 = -600.
    EXPECT_EQ(strip->getInnerContainer()->getPosition(), Vec2(-600, 0));
}

TEST_F(WidgetTest, ProgressTimerTakesNoPercentageThatIsNotANumber)
{
    ProgressTimer* bar = ProgressTimer::create(Sprite::create(image("bar.png", 10, 2)));
    scene->addChild(bar);
    bar->setPercentage(40);
    // Taken after the valid value is set, so the comparison below shows that a rejected percentage
    // asks for no redraw.
    const uint64_t changes = director().getVisualChangeCount();
    bar->setPercentage(std::nanf(""));
    EXPECT_FLOAT_EQ(bar->getPercentage(), 40);
    EXPECT_EQ(director().getVisualChangeCount(), changes);
}

// Writes each report as a line of text, so a test can compare the order and the arguments of the
// calls in one go. End actions appear as their numeric values.
class RecordingDelegate : public EditBoxDelegate {
public:
    void editBoxEditingDidBegin(EditBox*) override { calls.push_back("begin"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override { calls.push_back("changed " + text); }
    void editBoxReturn(EditBox*) override { calls.push_back("return"); }
    void editBoxEditingDidEnd(EditBox*) override { calls.push_back("end"); }
    void editBoxEditingDidEndWithAction(EditBox*, EditBoxEndAction action) override
    {
        calls.push_back("end action " + std::to_string(static_cast<int>(action)));
    }
    std::vector<std::string> calls;
};

TEST_F(WidgetTest, EditBoxCutsAtItsMaximumLengthInCharacters)
{
    struct Case {
        const char* typed;
        int maxLength;
        const char* kept;
    };
    // Lengths count characters, not bytes: the first text has 12 syllables in 36 bytes and keeps
    // 11, or 33 bytes. An emoji takes 4 bytes and still counts as one.
    const Case cases[] = {
        {"가나다라마바사아자차카타", 11, "가나다라마바사아자차카"}, // 3 bytes each, cut by syllables
        {"abc가나", 4, "abc가"},
        {"가나다", 11, "가나다"},
        {"가나다", 0, "가나다"}, // no limit
        {"a\xEA\xB0", 2, "a\xEA\xB0"}, // a broken character counts as one and is never split
        {"😀😀x", 2, "😀😀"},
    };
    EditBox* box = EditBox::create(Size(444, 66), std::string());
    scene->addChild(box);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        box->setMaxLength(c.maxLength);
        // The box is reused, so each case starts from empty text and from an editing session of
        // its own.
        box->setText("");
        box->beginEditing();
        // The keyboard functions are static and act on whichever box is being edited; the result
        // tells whether there was one.
        ASSERT_TRUE(EditBox::keyboardReplaceText(c.typed));
        EXPECT_EQ(box->getText(), c.kept);
        box->endEditing(EditBoxEndAction::Unknown);
    }
    // Two syllables, a space and two letters make 5, though the text is 9 bytes long.
    EXPECT_EQ(utf8Length("한글 ok"), 5u);
}

TEST_F(WidgetTest, EditBoxStartsOnATapAndReportsTheKeyboardInOrder)
{
    EditBox* box = EditBox::create(Size(200, 60), std::string());
    box->setPosition(360, 640);
    box->setMaxLength(3);
    scene->addChild(box);
    RecordingDelegate delegate;
    // The box is given the address of a local object, so the delegate must live for as long as the
    // box may report to it.
    box->setDelegate(&delegate);

    EXPECT_FALSE(EditBox::keyboardReplaceText("x")) << "nothing is edited yet";
    tap(360, 640);
    EXPECT_EQ(EditBox::getEditingBox(), box);
    EditBox::keyboardReplaceText("안녕하세요");
    EditBox::keyboardEndEditing(EditBoxEndAction::Return);
    // The text arrives already cut to 3 characters. The return is reported before the end of
    // editing, and the end comes in two calls, the second carrying the action, here 3.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"begin", "changed 안녕하", "return", "end", "end action 3"}));
    EXPECT_EQ(EditBox::getEditingBox(), nullptr);

    // One box at a time: starting another ends this one.
    EditBox* other = EditBox::create(Size(200, 60), std::string());
    scene->addChild(other);
    delegate.calls.clear();
    box->beginEditing();
    other->beginEditing();
    // Losing the edit to another box gives no "return", and the action is 0.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"begin", "end", "end action 0"}));
    EXPECT_EQ(EditBox::getEditingBox(), other);

    // A disabled box ignores taps; a removed one is no longer edited.
    box->setEnabled(false);
    // The tap hits the disabled box, which must neither start editing nor end the other box's
    // session.
    tap(360, 640);
    EXPECT_EQ(EditBox::getEditingBox(), other);
    other->removeFromParent();
    EXPECT_EQ(EditBox::getEditingBox(), nullptr);
}

TEST_F(WidgetTest, SpritesTakeTheirPictureSizeAndSurviveAMissingOne)
{
    Sprite* sprite = Sprite::create(image("bg.png", 64, 32));
    EXPECT_EQ(sprite->getContentSize(), Size(64, 32));
    // Showing a part of the picture makes the sprite as large as that part.
    sprite->setTextureRect(Rect(0, 0, 16, 8));
    EXPECT_EQ(sprite->getContentSize(), Size(16, 8));

    // A file that cannot be found still yields a sprite, without a texture and with no size, so
    // callers get no null here; running a frame with it in the scene must work too.
    Sprite* missing = Sprite::create("images/does_not_exist.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getContentSize(), Size());
    EXPECT_EQ(missing->getTexture(), nullptr);
    scene->addChild(missing);
    frames(1);

    ProgressTimer* bar = ProgressTimer::create(Sprite::create(image("bar.png", 10, 4)));
    bar->setPercentage(33);
    EXPECT_EQ(bar->getContentSize(), Size(10, 4));
    // 33 percent of the 10 unit width is 3.3, measured from the left edge.
    EXPECT_NEAR(bar->getVisibleRect().size.width, 3.3f, 1e-4);
    EXPECT_EQ(bar->getVisibleRect().origin, Vec2(0, 0)) << "fills from the left";
    // Values above 100 are held at 100.
    bar->setPercentage(150);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100);
}

TEST_F(WidgetTest, LabelIsMeasuredAndWrapsAtItsWidth)
{
    Label* line = Label::create("서버와의 연결이 끊어졌습니다.", "", 27);
    // Loose bounds are enough to show that the text was measured, without depending on exact glyph
    // sizes.
    EXPECT_GT(line->getContentSize().width, 100);
    EXPECT_GT(line->getContentSize().height, 20);

    const std::string longText = "서버와의 연결이 끊어졌습니다. 메인으로 이동합니다. 다시 시도해 주세요. 감사합니다.";
    // The height of 0 leaves the label free to grow downwards, while lines must stay within 456.
    Label* wrapped = Label::create(longText, "", 27, Size(456, 0), TextHAlignment::Center, TextVAlignment::Center);
    EXPECT_LE(wrapped->getContentSize().width, 456);
    // More than one and a half times the height of a single line means that the text really broke
    // into several.
    EXPECT_GT(wrapped->getContentSize().height, line->getContentSize().height * 1.5f);

    const float before = line->getContentSize().width;
    // Changing the text must measure the label again, or the old width would remain.
    line->setString("짧다");
    EXPECT_LT(line->getContentSize().width, before);
}

} // namespace

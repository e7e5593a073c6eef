// A single-player answer typed on a desktop keyboard with no input method of
// the system: the keys go the window's route (text events into the built-in
// composer, Enter, a click) and the question scene judges the word.

#include "single/SingleSceneTest.h"

#include "net/MemberInfo.h"
#include "net/StageInfo.h"
#include "single/GameScene.h"

#include "engine/scene/ui/EditBox.h"
#include "engine/scene/ui/MenuItem.h"
#include "platform/desktop/TextEntry.h"

namespace {

constexpr const char* kRightSound = "sounds/sound_type3_success.wav";

class KeyboardAnswerTest : public SingleSceneTest {
protected:
    KeyboardAnswerTest()
    {
        engine::EditBox::setKeyboardCommitter([this] { entry.commitPending(); });
        StoreFixtures::fillCatalogue(3);
        MemberInfo::CurStage = 1;
        run(GameScene::createScene(1));
        game = h.layer<GameScene>(GameScene::kTag);
    }
    ~KeyboardAnswerTest() override { engine::EditBox::setKeyboardCommitter(nullptr); }

    // Each key as the window hears it from the system: one text event.
    void typeKeys(const std::string& keys)
    {
        for (char key : keys)
            entry.commit(std::string(1, key));
    }

    TextEntry entry;
    GameScene* game = nullptr;
};

TEST_F(KeyboardAnswerTest, EnterSubmitsTheWholeWord)
{
    // The test catalogue's first answer, "정답1가1", with digits between syllables.
    ASSERT_TRUE(h.tap(game->getAnswerEditBox()));
    typeKeys("wjdekq1rk1");
    entry.pressReturn();
    EXPECT_EQ(effects().back(), kRightSound);

    // The next one ends on a syllable still being composed when Enter comes.
    StageInfo::stageInfoList.at(0)->AnswerList[1] = "안녕";
    h.advance(1.6f);
    ASSERT_TRUE(h.tap(game->getAnswerEditBox()));
    typeKeys("dkssud");
    entry.pressReturn();
    EXPECT_EQ(effects().back(), kRightSound);
}

TEST_F(KeyboardAnswerTest, ClickingTheCheckButtonWhileComposingJudgesTheWholeWord)
{
    StageInfo::stageInfoList.at(0)->AnswerList[0] = "호랑이";
    ASSERT_TRUE(h.tap(game->getAnswerEditBox()));
    typeKeys("ghfkddl");
    ASSERT_EQ(entry.composition(), "이");
    const engine::Rect check = game->getCheckButton()->getWorldBoundingBox();
    // The click closes the keyboard, which the question scene judges as it closes.
    entry.touchBeganAt(check.origin + engine::Vec2(check.size.width / 2, check.size.height / 2));
    h.tap(game->getCheckButton());
    EXPECT_EQ(game->getTypedAnswer(), "호랑이");
    EXPECT_EQ(effects().back(), kRightSound);
}

} // namespace

/*
 * Checks the stage selection map: how its grid is built from the catalogue and
 * MemberInfo::CurStage, and where its cells and buttons lead. Stages below the current one are
 * cleared, the current one is open and later ones are locked; one extra cell follows the last
 * stage. Both the catalogue and the current stage must be set before the scene is created, which
 * open() takes care of. Tests then find cells by their order in the scroll container, tap them,
 * and read the resulting scene, toast, sound or native call.
 */
#include "single/SingleSceneTest.h"

#include "app/KDEnvironment.h"
#include "app/NativeCallbacks.h"
#include "net/MemberInfo.h"
#include "net/StageInfo.h"
#include "single/GameScene.h"
#include "single/StageScene.h"
#include "start/MainScene.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/ui/Button.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"
#include "engine/scene/ui/ScrollView.h"

namespace {

class StageSceneTest : public SingleSceneTest {
protected:
    // Refills the catalogue on each call, so loops can open maps of different sizes. `entryMode`
    // decides whether the review alert is raised.
    StageScene* open(int stages, int curStage, int entryMode = StageScene::kEntryPlain)
    {
        StoreFixtures::fillCatalogue(stages);
        MemberInfo::CurStage = curStage;
        run(StageScene::createScene(entryMode));
        return h.layer<StageScene>(StageScene::kTag);
    }

    // Cell i of the grid; the cells are the container's children in order.
    engine::Node* cell(StageScene* stage, size_t i)
    {
        return stage->getStageScrollView()->getInnerContainer()->getChildren().at(i);
    }
    // Includes the extra cell, so 30 stages give 31; an empty catalogue gives 0.
    size_t cellCount(StageScene* stage) { return stage->getStageScrollView()->getInnerContainer()->getChildrenCount(); }

    // Returns the first label among the direct children, or null: cleared cells carry none.
    static engine::Label* labelNode(engine::Node* cell)
    {
        for (engine::Node* child : cell->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child))
                return label;
        return nullptr;
    }
    // A cell without a label reads as an empty string, so cleared cells can stand in the same
    // table as the others.
    static std::string labelOf(engine::Node* cell)
    {
        engine::Label* label = labelNode(cell);
        return label ? label->getString() : std::string();
    }
    // Both the image and the order 10 must match, so a lock that could end up behind the rest of
    // its cell does not count.
    static bool hasLock(engine::Node* cell)
    {
        for (engine::Node* child : cell->getChildren())
            if (child->getImagePath() == "images/stage/stage_btn_lock.png" && child->getLocalZOrder() == 10)
                return true;
        return false;
    }
};

TEST_F(StageSceneTest, CellsAreClearedCurrentOrLockedByTheCurrentStage)
{
    // Index i stands for stage i + 1: with current stage 5, indices 0 to 3 are cleared, 4 is the
    // current stage and those from 5 on are locked.
    StageScene* stage = open(30, 5);
    ASSERT_EQ(cellCount(stage), 31u);
    struct Expect {
        size_t index;
        const char* type;
        int tag;
        const char* image;
        const char* label;
        bool lock;
    };
    // Open cells are buttons tagged with their index, while locked ones are plain sprites without
    // a tag. The last row is the extra cell, locked too because the current stage is 5 and not 31.
    const Expect cases[] = {
        {0, "Button", 0, "images/stage/stage_clear_btn1_n.png", "", false},
        {3, "Button", 3, "images/stage/stage_clear_btn2_n.png", "", false},
        {4, "Button", 4, "images/stage/stage_btn3_n.png", "Stage\n5", false},
        {5, "Sprite", engine::Node::kInvalidTag, "images/stage/stage_btn1_n.png", "Stage\n6", true},
        {29, "Sprite", engine::Node::kInvalidTag, "images/stage/stage_btn3_n.png", "Stage\n30", true},
        {30, "Sprite", engine::Node::kInvalidTag, "images/stage/stage_btn2_n.png", "Stage\n31", true},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.index);
        engine::Node* node = cell(stage, c.index);
        EXPECT_STREQ(node->typeName(), c.type);
        EXPECT_EQ(node->getTag(), c.tag);
        EXPECT_EQ(node->getImagePath(), c.image);
        EXPECT_EQ(labelOf(node), c.label);
        EXPECT_EQ(hasLock(node), c.lock);
    }
    engine::Label* current = labelNode(cell(stage, 4));
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->getTextColor(), (engine::Color4B{0, 0, 0, 255}));
    EXPECT_FLOAT_EQ(current->getFontSize(), 44);
    EXPECT_EQ(current->getPosition(), engine::Vec2(97, 97));
}

TEST_F(StageSceneTest, ColourFamiliesRotateByRowAndTheExtraCellContinues)
{
    // Rows run 1-2-3, 2-3-1, 3-1-2, and then from the start again.
    StageScene* stage = open(11, 1);
    // The number is (row + column) % 3 + 1, counted from 0. Index 5 is row 1, column 2: 3 % 3 + 1
    // = 1. The last entry, index 11, is the extra cell: row 3, column 2, so 5 % 3 + 1 = 3.
    const int families[] = {1, 2, 3, 2, 3, 1, 3, 1, 2, 1, 2, 3};
    ASSERT_EQ(cellCount(stage), 12u);
    for (size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cell(stage, i)->getImagePath(), "images/stage/stage_btn" + std::to_string(families[i]) + "_n.png");
    }
}

TEST_F(StageSceneTest, ContainerHeightAndTheExtraCellsPlace)
{
    // Rows are 229 apart and columns 228, both starting at 35. With 30 stages the extra cell has
    // index 30, so it sits in row 10, column 0: x = 35 and 35 + 10 * 229 = 2325 from the top. The
    // height is 35 plus 229 for each of the 11 rows, which is 2554.
    const struct {
        int stages;
        float height;
        float extraX;
        float extraFromTop;
    } cases[] = {
        {30, 2554, 35, 2325}, // the extra cell opens row 10
        {29, 2325, 491, 2096}, // the third cell of row 9
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stages);
        StageScene* stage = open(c.stages, 1);
        engine::ScrollView* view = stage->getStageScrollView();
        EXPECT_FLOAT_EQ(view->getInnerContainerSize().height, c.height);
        EXPECT_FLOAT_EQ(view->getInnerContainerSize().width, 720);
        engine::Node* extra = cell(stage, static_cast<size_t>(c.stages));
        EXPECT_EQ(extra->getAnchorPoint(), engine::Vec2(0, 1));
        EXPECT_FLOAT_EQ(extra->getPositionX(), c.extraX);
        // Positions count up from the bottom of the container, so the distance from the top is the
        // height minus y; the anchor at the top left corner makes that the cell's upper edge.
        EXPECT_FLOAT_EQ(c.height - extra->getPositionY(), c.extraFromTop);
        // Every stage keeps where its cell went, from the top of the content.
        StageInfoItem* last = StageInfo::stageInfoList.back();
        // The last stage has index stages - 1. For 30 stages that is 29, so column 2 and row 9: x
        // = 35 + 456 = 491 and y = 35 + 2061 = 2096.
        EXPECT_FLOAT_EQ(last->BtnX, 35 + 228 * ((c.stages - 1) % 3));
        EXPECT_FLOAT_EQ(last->BtnY, 35 + 229 * ((c.stages - 1) / 3));
        EXPECT_EQ(view->getContentSize(), engine::Size(720, 958));
        EXPECT_EQ(view->getPosition(), engine::Vec2(0, 208));
    }
}

TEST_F(StageSceneTest, AShortGridStartsAtTheTopOfTheView)
{
    StageScene* stage = open(2, 1);
    engine::Node* first = cell(stage, 0);
    // Three cells fill one row, far less than the view's height of 958. The view begins at 208, so
    // its top is at 1166, and the first cell has to start 35 below that, at 1131.
    EXPECT_FLOAT_EQ(first->getWorldBoundingBox().maxY(), 208 + 958 - 35);
}

TEST_F(StageSceneTest, AnEmptyCatalogueBuildsNoCell)
{
    StageScene* stage = open(0, 1);
    // Without stages the extra cell is left out as well.
    EXPECT_EQ(cellCount(stage), 0u);
    // Nothing is asserted here: the two calls just have to get through a grid that has no cells.
    stage->buttonDisable();
    stage->buttonEnable();
}

TEST_F(StageSceneTest, InitialScrollFollowsTheCurrentStage)
{
    // 30 stages and the extra cell make 11 rows. Stage 10 is in the fourth row and scrolls to 100
    // / 11 * 4, about 36.4 percent; stage 31 is in the eleventh and gives 100. Stages in the first
    // row stay at 0, and so does 40, which has no cell.
    const struct {
        int stages;
        int curStage;
        float percent;
    } cases[] = {
        {30, 1, 0}, {30, 3, 0}, {30, 10, 100.0f / 11 * 4}, {30, 31, 100}, {30, 40, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.curStage);
        StageScene* stage = open(c.stages, c.curStage);
        // Gives the scroll time to arrive before its position is read.
        h.advance(0.3f);
        EXPECT_NEAR(stage->getStageScrollView()->getScrolledPercentVertical(), c.percent, 0.05f);
    }
}

TEST_F(StageSceneTest, TouchingAnOpenStageOpensItsQuestionScene)
{
    for (int tapped : {0, 2}) { // a cleared and the current stage
        SCOPED_TRACE(tapped);
        // Opened anew for each tap, because the previous one replaced the map with a question
        // scene.
        StageScene* stage = open(5, 3);
        clearSounds();
        EXPECT_TRUE(h.tap(cell(stage, static_cast<size_t>(tapped))));
        h.frame();
        auto* game = h.layer<GameScene>(GameScene::kTag);
        ASSERT_NE(game, nullptr);
        // The cell index counts from 0 and stages from 1, so index 2 opens stage 3.
        EXPECT_EQ(game->getStage(), tapped + 1);
        EXPECT_EQ(effects(), std::vector<std::string>{"sounds/sound_btn_click.mp3"});
    }
}

TEST_F(StageSceneTest, LockedCellsAndCancelledTouchesOpenNothing)
{
    StageScene* stage = open(5, 3);
    // Index 3 is stage 4, the first locked one. The result of the tap is not checked, only that
    // the map stays.
    h.tap(cell(stage, 3));
    h.frame();
    EXPECT_EQ(h.layer<StageScene>(StageScene::kTag), stage);

    // Lifted away from the cell: cancelled, not ended.
    const engine::Rect box = cell(stage, 2)->getWorldBoundingBox();
    auto& director = engine::Director::getInstance();
    // The touch is sent step by step because the harness's tap does not move: the finger goes down
    // in the middle of the current stage's cell and comes up 150 to the right.
    director.dispatchTouchInDesign(engine::TouchPhase::Began, {box.midX(), box.midY()});
    director.dispatchTouchInDesign(engine::TouchPhase::Moved, {box.midX() + 150, box.midY()});
    director.dispatchTouchInDesign(engine::TouchPhase::Ended, {box.midX() + 150, box.midY()});
    h.frame();
    EXPECT_EQ(h.layer<StageScene>(StageScene::kTag), stage);
    // Neither the locked cell nor the cancelled touch may play the click sound.
    EXPECT_TRUE(effects().empty());
}

TEST_F(StageSceneTest, TheExtraCellAfterEveryStageShowsTheComingSoonToast)
{
    // Four stages and current stage 5 mean that all are cleared, which turns the extra cell from a
    // locked sprite into a button.
    StageScene* stage = open(4, 5);
    engine::Node* extra = cell(stage, 4);
    EXPECT_EQ(extra->getTag(), StageScene::kExtraCellTag);
    EXPECT_STREQ(extra->typeName(), "Button");
    EXPECT_EQ(labelOf(extra), "Stage\n5");
    h.tap(extra);
    h.frame();
    EXPECT_EQ(h.layer<StageScene>(StageScene::kTag), stage);
    EXPECT_EQ(toasts(), std::vector<std::string>{"곧 업데이트 예정 입니다. 잠시만 기다려주세요."});
    // The toast is expected to be the newest child of the running scene, above the map layer.
    EXPECT_FLOAT_EQ(h.runningScene()->getChildren().back()->getPositionY(), 256);
}

TEST_F(StageSceneTest, DisabledButtonsOpenNoStageUntilEnabledAgain)
{
    StageScene* stage = open(4, 5);
    stage->buttonDisable();
    EXPECT_FALSE(stage->getStageScrollView()->isTouchEnabled());
    // Both kinds of open cell are tried, the extra one and a stage, since one answers with a toast
    // and the other with a scene.
    h.tap(cell(stage, 4));
    h.tap(cell(stage, 0));
    h.frame();
    EXPECT_EQ(h.layer<StageScene>(StageScene::kTag), stage);
    EXPECT_TRUE(toasts().empty());

    // The same cell that stayed silent above has to work again, so disabling leaves no lasting
    // mark.
    stage->buttonEnable();
    h.tap(cell(stage, 0));
    h.frame();
    EXPECT_NE(h.layer<GameScene>(GameScene::kTag), nullptr);
}

TEST_F(StageSceneTest, CoinLabelAndCoinButtons)
{
    MemberInfo::Coin = 1234567;
    StageScene* stage = open(3, 1);
    // The label and the menu below are found by their place among the layer's children, so adding
    // a child before them breaks this test and not the scene.
    auto* label = dynamic_cast<engine::Label*>(stage->getChildren().at(1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "1,234,567");
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(1, 0.5f));
    EXPECT_EQ(label->getPosition(), engine::Vec2(280, 1232));
    // Changes the stored amount first and then asks for the refresh, so the label must read
    // MemberInfo::Coin anew.
    MemberInfo::Coin = 40;
    stage->updateCoin();
    EXPECT_EQ(label->getString(), "40");

    // A coin button clicks and opens its layer over the switched-off menu.
    auto* menu = dynamic_cast<engine::Menu*>(stage->getChildren().at(2));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getChildrenCount(), 2u);
    engine::Node* freeButton = menu->getChildren().at(0);
    engine::Node* shopButton = menu->getChildren().at(1);
    EXPECT_EQ(freeButton->getPosition(), engine::Vec2(710, 1271));
    // The shop button is placed to the left of the free button, by that button's width plus a gap
    // of 8.
    EXPECT_FLOAT_EQ(shopButton->getPositionX(), 710 - freeButton->getContentSize().width - 8);
    clearSounds();
    EXPECT_TRUE(h.tap(shopButton));
    EXPECT_EQ(effects(), (std::vector<std::string>{"sounds/sound_btn_click.mp3"}));
    EXPECT_FALSE(menu->isEnabled());
    EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 2003);
}

TEST_F(StageSceneTest, EnteringChecksForOfferwallPoints)
{
    open(3, 1);
    // Entering the map makes this check once; the question scene makes none on entry.
    EXPECT_EQ(h.activity().count("JniOfferWallPointCheck"), 1);
    EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 2001);
}

TEST_F(StageSceneTest, ReviewAlertAfterTheLastStage)
{
    for (bool write : {true, false}) {
        SCOPED_TRACE(write);
        // Alerts and native calls from the previous pass would otherwise be counted in this one.
        h.activity().calls.clear();
        open(3, 4, StageScene::kEntryAllCleared);
        ASSERT_EQ(alerts().size(), 1u);
        const Alert alert = alerts().front();
        EXPECT_EQ(alert.title, "알림");
        EXPECT_EQ(alert.message,
                  "재미있게 하셨나요?\n좋은 리뷰 부탁드립니다!\n곧 업데이트 예정 입니다.\n잠시만 기다려주세요.");
        EXPECT_EQ(alert.confirm, "리뷰쓰기");
        EXPECT_EQ(alert.cancel, "닫기");
        EXPECT_EQ(alert.tag, 0);
        clearSounds();
        if (write)
            NativeJniAlertDialogDone(0);
        else
            NativeJniAlertDialogCancel(0);
        EXPECT_EQ(effects(), std::vector<std::string>{"sounds/sound_btn_click.mp3"});
        EXPECT_EQ(h.activity().count("JniShowAndroidMarket"), write ? 1 : 0);
        if (write) {
            // The market must be the last native call, and its argument is the package name that
            // the fixture gives the harness.
            EXPECT_EQ(std::get<std::string>(h.activity().calls.back().args.at(0)), "com.brightleaf.wordquiz");
        }
    }
    h.activity().calls.clear();
    // The same catalogue and current stage as before, but a plain entry: the entry mode raises the
    // alert, not the fact that all stages are cleared.
    open(3, 4, StageScene::kEntryPlain);
    EXPECT_TRUE(alerts().empty());
}

TEST_F(StageSceneTest, BackKeyOpensANewMainMenu)
{
    open(3, 1);
    h.back();
    h.frame();
    EXPECT_NE(h.layer<MainScene>(MainScene::kTag), nullptr);
}

} // namespace

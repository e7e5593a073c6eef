// The stage map: layout of the top bar and the grid, the cell touches, the
// coin buttons and the store-review prompt.
#include "single/StageScene.h"

#include "app/KDEnvironment.h"
#include "app/KDUtils.h"
#include "net/MemberInfo.h"
#include "net/StageInfo.h"
#include "single/GameScene.h"
#include "app/KDSceneParts.h"
#include "coins/InAppLayer.h"
#include "coins/OfferLayer.h"

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/ScrollView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

using namespace KDSceneParts;

namespace {

// An open cell shows the first pair, a cleared one the second. A locked cell has no pictures of
// its own: it takes the normal one and lays the lock over it.
struct CellImages {
    const char* normal;
    const char* pressed;
    const char* clearedNormal;
    const char* clearedPressed;
};

// The three colour families of the cells.
constexpr std::array<CellImages, 3> kFamilies = {{
    {"images/stage/stage_btn1_n.png", "images/stage/stage_btn1_s.png", "images/stage/stage_clear_btn1_n.png",
     "images/stage/stage_clear_btn1_s.png"},
    {"images/stage/stage_btn2_n.png", "images/stage/stage_btn2_s.png", "images/stage/stage_clear_btn2_n.png",
     "images/stage/stage_clear_btn2_s.png"},
    {"images/stage/stage_btn3_n.png", "images/stage/stage_btn3_s.png", "images/stage/stage_clear_btn3_n.png",
     "images/stage/stage_clear_btn3_s.png"},
}};

const char* const kLockImage = "images/stage/stage_btn_lock.png";

// Hands out the colour family of each cell in turn: a row takes the three
// families in order, and each new row starts one family further on, so rows
// run 1-2-3, 2-3-1, 3-1-2.
class FamilySequence {
public:
    // Must be called exactly once per cell, locked and extra ones included, because the place in
    // the pattern is kept here and not worked out from the cell index. The order starts as 0,1,2;
    // the third call rotates it to 1,2,0, the sixth to 2,0,1 and the ninth back to 0,1,2, so the
    // colours repeat after nine cells.
    const CellImages& next()
    {
        const CellImages& family = kFamilies[static_cast<size_t>(m_order[static_cast<size_t>(m_column)])];
        if (++m_column == StageScene::kColumns) {
            m_column = 0;
            std::rotate(m_order.begin(), m_order.begin() + 1, m_order.end());
        }
        return family;
    }

private:
    std::array<int, 3> m_order{0, 1, 2};
    int m_column = 0;
};

void addStageLabel(engine::Node* cell, int stageNumber)
{
    engine::Label* label = engine::Label::create("Stage\n" + std::to_string(stageNumber), kGameFont, 44, engine::Size(),
                                                 engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->setTextColor({0, 0, 0, 255});
    const engine::Size size = cell->getContentSize();
    label->setPosition(size.width / 2, size.height / 2);
    cell->addChild(label);
}

// Returns a plain sprite, not a button, so buildGrid()'s cast to Button yields null and the cell
// gets neither a touch listener nor a tag.
engine::Node* createLockedCell(const CellImages& family)
{
    engine::Sprite* cell = engine::Sprite::create(family.normal);
    engine::Sprite* lock = engine::Sprite::create(kLockImage);
    const engine::Size size = cell->getContentSize();
    lock->setPosition(size.width / 2, size.height / 2);
    cell->addChild(lock, 10);
    return cell;
}

} // namespace

engine::Scene* StageScene::createScene(int entryMode)
{
    engine::Scene* scene = engine::Scene::create();
    StageScene* layer = StageScene::create(entryMode);
    if (scene && layer)
        scene->addChild(layer, 0, kTag);
    return scene;
}

StageScene* StageScene::create(int entryMode)
{
    auto* layer = new StageScene(entryMode);
    return engine::finishCreate(layer, layer->init());
}

StageScene::StageScene(int entryMode)
    : m_entryMode(entryMode)
{
    KDEnvironment::getInstance()->setCurSceneScreen(2001);
}

float StageScene::containerHeightFor(int stageCount)
{
    if (stageCount <= 0)
        return 0;
    // The quotient plus one is the row count, because the extra cell has index stageCount. With 5
    // stages it shares the second row: 5 / 3 + 1 = 2 rows and 35 + 2 * 229 = 493. With 6 it opens
    // a row of its own: 3 rows and 722.
    return kCellMargin + kRowStep * static_cast<float>(stageCount / kColumns + 1);
}

// The order counts: the scroll view must exist before buildGrid() fills it, and the grid must have
// its final height before scrollToCurrentStage() moves to a percentage of it.
bool StageScene::init()
{
    if (!KDMainLayer::init())
        return false;
    setClassName("StageScene");
    const float W = m_winWidth;
    const float H = m_winHeight;

    engine::Sprite* background = engine::Sprite::create("images/stage/stage_bg.png");
    background->setPosition(W / 2, H / 2);
    addChild(background);

    m_coinLabel = createCoinLabel(W, H);
    addChild(m_coinLabel);

    engine::MenuItemImage* freeButton = createFreeCoinButton(W, H, [this](engine::Ref* s) { freeBtnCallBack(s); });
    engine::MenuItemImage* shopButton =
        createShopButton(freeButton, H, [this](engine::Ref* s) { inAppBtnCallBack(s); });
    m_topMenu = engine::Menu::create({freeButton, shopButton});
    m_topMenu->setPosition(0, 0);
    addChild(m_topMenu);

    m_stageScrollView = engine::ScrollView::create();
    // The view starts at 208 and is H - 322 high, which leaves 114 above it: with H = 1280 it runs
    // from 208 to 1166.
    m_stageScrollView->setContentSize(engine::Size(W, H - 322));
    m_stageScrollView->setPosition(0, 208);
    m_stageScrollView->setDirection(engine::ScrollDirection::Vertical);
    m_stageScrollView->setScrollBarWidth(4);
    m_stageScrollView->setScrollBarPositionFromCorner(engine::Vec2(2, 2));
    m_stageScrollView->setScrollBarColor({255, 255, 255});
    m_stageScrollView->setScrollBarOpacity(200);
    m_stageScrollView->setBounceEnabled(true);
    // A provisional height; buildGrid() replaces it with one worked out from the stage count.
    m_stageScrollView->setInnerContainerSize(engine::Size(W, 1000));
    addChild(m_stageScrollView);

    buildGrid();

    if (m_entryMode == kEntryAllCleared)
        KDEnvironment::getInstance()->showAlertView(
            "알림", "재미있게 하셨나요?\n좋은 리뷰 부탁드립니다!\n곧 업데이트 예정 입니다.\n잠시만 기다려주세요.",
            "리뷰쓰기", "닫기", 0, this);

    scrollToCurrentStage(static_cast<int>(StageInfo::stageInfoList.size()));
    return true;
}

void StageScene::buildGrid()
{
    const int stageCount = static_cast<int>(StageInfo::stageInfoList.size());
    // The view never lets its content be shorter than itself; cells are
    // measured from the top of the content as it really is, so a short grid
    // still starts at the top of the view.
    m_stageScrollView->setInnerContainerSize(
        engine::Size(m_stageScrollView->getContentSize().width, containerHeightFor(stageCount)));
    if (stageCount == 0)
        return;
    // Read back instead of reusing the requested height. With 3 stages the request is 493, but in
    // a view 958 high the content stays at 958, and the first row has to sit at 958 - 35 = 923,
    // not at 458.
    const float containerHeight = m_stageScrollView->getInnerContainerSize().height;
    const int curStage = MemberInfo::CurStage;
    FamilySequence families;

    // Cell i sits at column i mod 3, row i div 3, measured from the top of
    // the content; the cell after the last stage is the one still to come.
    for (int i = 0; i <= stageCount; ++i) {
        const float x = kCellMargin + kColumnStep * static_cast<float>(i % kColumns);
        const float y = kCellMargin + kRowStep * static_cast<float>(i / kColumns);
        const CellImages& family = families.next();
        const int stageNumber = i + 1;
        const bool isExtraCell = i == stageCount;

        engine::Node* cell = nullptr;
        if (isExtraCell) {
            // The extra cell opens once CurStage has passed the last stage: with 20 stages, at 21.
            // Its own tag then makes touchEvent() show the coming-soon message instead of starting
            // a stage that is not in the catalogue.
            if (stageCount < curStage) {
                engine::Button* button = engine::Button::create(family.normal, family.pressed, family.normal);
                button->setTag(kExtraCellTag);
                cell = button;
            } else {
                cell = createLockedCell(family);
            }
        } else {
            StageInfoItem* item = StageInfo::stageInfoList.at(static_cast<size_t>(i));
            item->BtnX = x;
            item->BtnY = y;
            // With CurStage at 4, stages 1 to 3 are cleared, 4 is open with the plain pictures,
            // and 5 onwards are locked.
            if (stageNumber > curStage) {
                cell = createLockedCell(family);
            } else {
                const bool cleared = stageNumber < curStage;
                engine::Button* button = cleared
                    ? engine::Button::create(family.clearedNormal, family.clearedPressed, family.clearedNormal)
                    : engine::Button::create(family.normal, family.pressed, family.normal);
                // The tag is the zero-based index: touchEvent() adds 1 to get the stage number,
                // and buttonEnable() and buttonDisable() find the button by it.
                button->setTag(i);
                cell = button;
            }
        }
        if (auto* button = dynamic_cast<engine::Button*>(cell))
            button->addTouchEventListener(
                [this](engine::Ref* sender, engine::Button::TouchEventType type) { touchEvent(sender, type); });

        // The anchor is the cell's top left corner. Since y counts down from the top of the
        // content and positions count up from its bottom, y is subtracted from the height.
        cell->setAnchorPoint(engine::Vec2(0, 1));
        cell->setPosition(x, containerHeight - y);
        if (isExtraCell || stageNumber >= curStage)
            addStageLabel(cell, stageNumber);
        m_stageScrollView->addChild(cell);
    }
}

// Scrolls by whole rows: the current stage's row, counted from 1, times the share of one row. With
// 20 stages there are 21 cells in 7 rows, about 14.3 percent each; stage 10 lies in row 4 and
// gives about 57, and 21 in row 7 gives 100. Stages 1 to 3 give 0, which keeps the first row in
// sight.
void StageScene::scrollToCurrentStage(int stageCount)
{
    const int curStage = MemberInfo::CurStage;
    // stageCount + 1 is the number on the extra cell, the last one in the grid; a higher CurStage
    // has no cell to scroll to.
    if (curStage > stageCount + 1)
        return;
    // Rounds up, and counts the extra cell, so there is at least one row even with no stages and
    // the division below never has a zero divisor.
    const int rows = (stageCount + 1 + kColumns - 1) / kColumns;
    const float step = 100.0f / static_cast<float>(rows);
    const float percent = curStage <= 3 ? 0.0f : step * static_cast<float>((curStage + kColumns - 1) / kColumns);
    m_stageScrollView->scrollToPercentVertical(percent, 0.2f, true);
}

void StageScene::onEnter()
{
    KDMainLayer::onEnter();
    KDEnvironment::JniOfferWallPointCheck();
}

void StageScene::updateCoin()
{
    m_coinLabel->setString(coinText());
}

void StageScene::buttonEnable()
{
    m_topMenu->setEnabled(true);
    m_stageScrollView->setTouchEnabled(true);
    // Locked stages have no button under their index; the null result of the cast skips them. The
    // extra cell's tag lies outside this loop's range, hence its own lookup below.
    for (int i = 0; i < static_cast<int>(StageInfo::stageInfoList.size()); ++i)
        if (auto* button = dynamic_cast<engine::Button*>(m_stageScrollView->getChildByTag(i)))
            button->setEnabled(true);
    if (auto* extra = dynamic_cast<engine::Button*>(m_stageScrollView->getChildByTag(kExtraCellTag)))
        extra->setEnabled(true);
}

void StageScene::buttonDisable()
{
    // The counterpart of buttonEnable(): a control switched off here must also be switched on
    // there, or it stays dead after a layer has closed.
    m_topMenu->setEnabled(false);
    m_stageScrollView->setTouchEnabled(false);
    for (int i = 0; i < static_cast<int>(StageInfo::stageInfoList.size()); ++i)
        if (auto* button = dynamic_cast<engine::Button*>(m_stageScrollView->getChildByTag(i)))
            button->setEnabled(false);
    if (auto* extra = dynamic_cast<engine::Button*>(m_stageScrollView->getChildByTag(kExtraCellTag)))
        extra->setEnabled(false);
}

void StageScene::freeBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    // The pointer held so far goes in and the result replaces it. onOfferLayerClose() sets it to
    // null, so a later tap does not pass on a layer that has closed.
    m_offerLayer = OfferLayer::openOn(this, this, this, 2002, m_offerLayer, kTopMostZOrder);
}

void StageScene::inAppBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    m_inAppLayer = InAppLayer::openOn(this, this, this, 2003, m_inAppLayer, kTopMostZOrder);
}

// Besides undoing the opening as onInAppLayerClose() does, this repeats the point check that
// onEnter() makes.
void StageScene::onOfferLayerClose()
{
    m_offerLayer = nullptr;
    buttonEnable();
    KDEnvironment::getInstance()->setCurSceneScreen(2001);
    KDEnvironment::JniOfferWallPointCheck();
}

void StageScene::onInAppLayerClose()
{
    m_inAppLayer = nullptr;
    buttonEnable();
    KDEnvironment::getInstance()->setCurSceneScreen(2001);
}

void StageScene::touchEvent(engine::Ref* sender, engine::Button::TouchEventType type)
{
    // One press reports several event types; acting on Ended alone gives a single sound and a
    // single scene change per tap.
    if (type != engine::Button::TouchEventType::Ended)
        return;
    KDUtils::playEffect(kClickSound);
    const int tag = static_cast<engine::Node*>(sender)->getTag();
    if (tag == kExtraCellTag) {
        showComingSoon();
        return;
    }
    engine::Director::getInstance().replaceScene(GameScene::createScene(tag + 1));
}

void StageScene::showComingSoon()
{
    KDUtils::showToast("곧 업데이트 예정 입니다. 잠시만 기다려주세요.", TOAST_BOTTOM);
}

void StageScene::onKDEnvironmentAlertDone(int tag)
{
    KDUtils::playEffect(kClickSound);
    // 0 is the tag init() gives the review prompt; the sound above plays for any tag.
    if (tag == 0)
        KDEnvironment::JniShowAndroidMarket(KDEnvironment::getInstance()->getPackageName().c_str());
}

void StageScene::onKDEnvironmentAlertCancel(int)
{
    KDUtils::playEffect(kClickSound);
}

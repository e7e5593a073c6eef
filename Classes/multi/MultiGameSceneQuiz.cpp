// The race's questions: putting one up, the tiles and the answer slots,
// judging a full row, and the answer view bought with coins.
#include "multi/MultiGameScene.h"

#include "app/KDBase64.h"
#include "app/KDEnvironment.h"
#include "app/KDLabelFit.h"
#include "app/KDSceneParts.h"
#include "app/KDUtils.h"
#include "multi/KDSocketIO.h"
#include "multi/TileShuffle.h"
#include "net/MemberInfo.h"
#include "net/MultiGameInfo.h"
#include "net/ReplyFields.h"
#include "net/StageInfo.h"
#include "net/StageInfoItem.h"

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/CompositeActions.h"
#include "engine/scene/actions/InstantActions.h"
#include "engine/scene/actions/IntervalActions.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"

#include <json/json.h>

#include <limits>

using namespace KDSceneParts;

namespace {

constexpr const char* kSlotImage = "images/multi/game_type4_answer_img.png";
constexpr const char* kTileImage = "images/multi/game_type4_ex_img2.png";
constexpr const char* kFailMark = "images/multi/multi_game_fail.png";
constexpr const char* kLateMark = "images/multi/multi_game_late.png";
constexpr const char* kCoinsShortMessage = "코인이 부족합니다. 충전 후 재시도 해주세요.";

constexpr int kSlotWidth = 94;
constexpr int kTileWidth = 76;
constexpr int kTileGap = 10;
constexpr int kTilesPerRow = 8;
constexpr float kSlotY = 370;
constexpr float kFirstRowY = 260;
constexpr float kSecondRowY = 174;
// Eight tiles of 76 with seven gaps of 10 span 678, so a row that starts at 21 ends at 699.
constexpr float kFirstTileX = 21;
// A placed tile covers its slot exactly.
constexpr float kPlacedTileScale = static_cast<float>(kSlotWidth) / kTileWidth;
constexpr float kWrongTileReturnSeconds = 0.5f;
// The example and topic labels stay inside the board drawn behind them.
const engine::Size kExampleArea(620, 110);
const engine::Size kTopicArea(680, 50);

std::vector<std::string> tilesOf(const std::string& entry)
{
    std::vector<std::string> texts;
    const engine::RefVector<engine::RefString> parts = KDUtils::SplitShared(entry, ",");
    for (size_t i = 0; i < parts.size(); ++i)
        texts.push_back(parts.at(i)->getString());
    return texts;
}

} // namespace

// Replaces the whole board: texts, slots, records and tiles. It touches neither the labels nor
// m_questionClosed, so a caller has to show the texts and reopen the question afterwards, as
// nextQuestionStep does.
void MultiGameScene::quizInit(int recordIndex, int questionIndex)
{
    m_answerViewBought = false;

    // The indices come from the server's announcements: any int at all, the
    // largest included, which has no record number after it.
    const StageInfoItem* record = recordIndex < std::numeric_limits<int>::max() ? stageItem(recordIndex + 1) : nullptr;
    // Without a record, all the texts fall back to empty, so nothing of the previous question
    // stays behind.
    m_topic = record ? record->Subject : std::string();
    m_answer = record ? entryOf(record->AnswerList, questionIndex) : std::string();
    m_example = record ? entryOf(record->ExampleList, questionIndex) : std::string();
    m_tileTexts = tilesOf(record ? entryOf(record->MultiexList, questionIndex) : std::string());
    // The seed is taken from the stage and the two announced indices; nothing about the player is
    // passed in.
    TileShuffle::shuffle(m_tileTexts, TileShuffle::seedOf(MultiGameInfo::Stage, recordIndex, questionIndex));

    // The slots are children of the scene itself and have to be taken off one by one, before the
    // list that finds them is cleared. The tiles go with the menu's children.
    for (engine::Sprite* slot : m_answerSlots)
        slot->removeFromParent();
    m_answerSlots.clear();
    m_slotRecords.clear();
    m_tileButtons.clear();
    m_tileMenu->removeAllChildren();

    layoutSlots(KDUtils::stringLength(m_answer));
    layoutTiles();

    m_tilesBusy = false;
    // This lifts the lock that judgeFullRow leaves on after a right word, unless the buttons have
    // been disabled as a whole.
    m_tileMenu->setEnabled(!m_buttonsDisabled);
}

// Centres the row by finding the left edge of its first slot. Three letters start at halfWidth -
// (47 + 104) = halfWidth - 151, half of the row's 302. Four start at halfWidth - (10 + 5 + 188) =
// halfWidth - 203, half of 406. Seven letters use the narrower gap, which makes the row 706 wide
// instead of 718.
void MultiGameScene::layoutSlots(int letters)
{
    // Integer arithmetic on purpose: every device lines the slots up the same way.
    const int gap = letters == 7 ? 8 : 10;
    const int halfWidth = static_cast<int>(m_winWidth) / 2;
    const int half = letters / 2;
    int x = 0;
    if (letters == 1)
        x = halfWidth - kSlotWidth / 2;
    else if (letters % 2 == 1)
        x = halfWidth - (kSlotWidth / 2 + half * (kSlotWidth + gap));
    else
        x = halfWidth - ((half - 1) * gap + gap / 2 + half * kSlotWidth);

    for (int i = 0; i < letters; ++i) {
        engine::Sprite* slot = engine::Sprite::create(kSlotImage);
        slot->setAnchorPoint(engine::Vec2(0, 0));
        // A single slot is centred by the width of its loaded image, which replaces the estimate
        // made from kSlotWidth above.
        if (letters == 1)
            x = halfWidth - static_cast<int>(slot->getContentSize().width) / 2;
        slot->setPosition(static_cast<float>(x), kSlotY);
        addChild(slot, 1);
        m_answerSlots.push_back(slot);

        // Records and slot sprites are added in step, so one index finds both. Code that adds or
        // removes one has to do the same with the other.
        AnswerInfoItem* record = AnswerInfoItem::create();
        record->SlotPosition = slot->getPosition();
        m_slotRecords.pushBack(record);
        x += kSlotWidth + gap;
    }
}

// Needs the shuffled m_tileTexts with an entry for each of the kTileCount tiles, so it runs after
// the shuffle in quizInit.
void MultiGameScene::layoutTiles()
{
    for (int n = 0; n < TileShuffle::kTileCount; ++n) {
        engine::MenuItemImage* tile =
            engine::MenuItemImage::create(kTileImage, kTileImage, engine::MenuItem::Callback());
        // The callback is set after creation because it captures the tile's own pointer, which
        // exBtnCallBack needs to know what was tapped.
        tile->setCallback([this, tile](engine::Ref*) { exBtnCallBack(tile); });
        tile->setAnchorPoint(engine::Vec2(0, 0));
        tile->setTag(kTileInGrid);
        const int column = n % kTilesPerRow;
        // Tile 9, for example, is in column 1 of the second row: x = 21 + 86 = 107, y = 174.
        tile->setPosition(kFirstTileX + static_cast<float>(column * (kTileWidth + kTileGap)),
                          n < kTilesPerRow ? kFirstRowY : kSecondRowY);

        const engine::Size size = tile->getContentSize();
        const std::string& text = m_tileTexts[static_cast<size_t>(n)];
        engine::Label* label = engine::Label::create(text, kGameFont, 44, engine::Size(),
                                                     engine::TextHAlignment::Center, engine::TextVAlignment::Center);
        label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        label->setTextColor({0, 0, 0, 255});
        label->setPosition(size.width / 2, size.height / 2 - 2);
        KDLabelFit::setTextWithin(label, text, engine::Size(size.width - 6, size.height - 6), 44, 16,
                                  KDLabelFit::TextLines::One);
        // assembledWord finds the label by this tag and reads the tile's letter from it.
        tile->addChild(label, 0, kTileLabelTag);

        m_tileMenu->addItem(tile);
        m_tileButtons.push_back(tile);
    }
}

void MultiGameScene::showQuestionTexts()
{
    KDLabelFit::setTextWithin(m_topicLabel, KDUtils::to_string(MultiGameInfo::Stage) + "스테이지 : " + m_topic,
                              kTopicArea, 36, 18, KDLabelFit::TextLines::One);
    showExample(m_example);
}

// The question, the reveal in onQuestionWon and the bought answer all share this one label, so
// each text replaces the one before.
void MultiGameScene::showExample(const std::string& text)
{
    KDLabelFit::setTextWithin(m_exampleLabel, text, kExampleArea, 84, 30, KDLabelFit::TextLines::One);
}

// A tap toggles a tile between grid and row, and the tile's tag tells which way it goes. The tap
// that fills the last gap also has the row judged.
void MultiGameScene::exBtnCallBack(engine::MenuItemImage* tile)
{
    KDUtils::playEffect("sounds/sound_btn_click_game.wav");

    if (tile->getTag() == kTileInSlot) {
        returnTileToGrid(tile);
        return;
    }

    AnswerInfoItem* freeSlot = nullptr;
    size_t slotIndex = 0;
    // The leftmost gap is filled first: with slots 0 and 2 taken, the next tile goes to slot 1.
    for (size_t i = 0; i < m_slotRecords.size(); ++i) {
        if (!m_slotRecords.at(i)->PlacedTile) {
            freeSlot = m_slotRecords.at(i);
            slotIndex = i;
            break;
        }
    }
    if (!freeSlot)
        return;
    // The grid position has to be saved before the tile moves, since returnTileToGrid has no other
    // source for it.
    freeSlot->HomePosition = tile->getPosition();
    tile->setPosition(freeSlot->SlotPosition);
    tile->setScale(kPlacedTileScale);
    freeSlot->PlacedTile = tile;
    tile->setTag(kTileInSlot);
    m_answerSlots[slotIndex]->setVisible(false);

    for (size_t i = 0; i < m_slotRecords.size(); ++i)
        if (!m_slotRecords.at(i)->PlacedTile)
            return;
    judgeFullRow(tile);
}

// Undoes a placement by looking up the record that holds this tile. A tile that is in no slot is
// left as it is.
void MultiGameScene::returnTileToGrid(engine::MenuItemImage* tile)
{
    for (size_t i = 0; i < m_slotRecords.size(); ++i) {
        AnswerInfoItem* record = m_slotRecords.at(i);
        if (record->PlacedTile != tile)
            continue;
        tile->setPosition(record->HomePosition);
        record->PlacedTile = nullptr;
        tile->setTag(kTileInGrid);
        tile->setScale(1);
        m_answerSlots[i]->setVisible(true);
        return;
    }
}

// Joins the letters in slot order, whatever order they were tapped in. One open slot makes the
// result empty.
std::string MultiGameScene::assembledWord() const
{
    std::string word;
    for (size_t i = 0; i < m_slotRecords.size(); ++i) {
        const engine::MenuItemImage* tile = m_slotRecords.at(i)->PlacedTile;
        if (!tile)
            return {};
        if (auto* label = dynamic_cast<engine::Label*>(tile->getChildByTag(kTileLabelTag)))
            word += label->getString();
    }
    return word;
}

// Locks the tiles first, so that the row cannot change while it is being judged. A right word
// keeps the lock until quizInit builds the next board; a wrong one keeps it for half a second,
// then gives back only the tile that completed the row.
void MultiGameScene::judgeFullRow(engine::MenuItemImage* completingTile)
{
    const std::string word = assembledWord();
    m_tilesBusy = true;
    m_tileMenu->setEnabled(false);

    if (!m_questionClosed && word == m_answer) {
        // Only the first right word of a question is sent; the tiles wait for "N".
        m_questionClosed = true;
        sendWord(1, word);
        return;
    }

    completingTile->runAction(engine::Sequence::create({
        engine::DelayTime::create(kWrongTileReturnSeconds),
        engine::CallFunc::create([this, completingTile]() {
            m_tilesBusy = false;
            // The buttons may have been disabled during the delay, so the flag is read now and not
            // when the action was set up.
            if (!m_buttonsDisabled)
                m_tileMenu->setEnabled(true);
            returnTileToGrid(completingTile);
        }),
    }));
    KDUtils::playEffect("sounds/sound_type3_fail.mp3");
    // onQuestionWon stores the answer just won in m_previousAnswer. Completing that same word
    // during the reveal therefore gets the late mark, while a different word gets the fail mark.
    const bool late = m_questionClosed && word == m_previousAnswer;
    answerInfoImgChange(late ? kLateMark : kFailMark, 1);
    sendWord(0, word);
}

// Both outcomes go out as "gM", told apart by "a". A claim of 1 also carries the stage and the
// encoded member ID; a wrong word has only "a", "m" and "t".
void MultiGameScene::sendWord(int claimed, const std::string& word)
{
    Json::Value payload;
    payload["a"] = claimed;
    if (claimed == 1) {
        payload["s"] = MultiGameInfo::Stage;
        payload["i"] = KDBase64::getInstance()->Base64Encode(KDEnvironment::getInstance()->getMemberID());
    }
    payload["m"] = word;
    payload["t"] = 1;
    // Without a connection the word is dropped, as every send is then.
    KDSocketIO::getInstance()->emit("gM", KDSocketIO::payloadText(payload));
}

void MultiGameScene::answerInfoImgChange(const std::string& imagePath, float seconds)
{
    m_markImage->setScale(1);
    m_markImage->setVisible(true);
    m_markImage->setTexture(imagePath);
    // Otherwise the hide still pending from an earlier mark would cut this one short.
    m_markImage->stopAllActions();
    engine::Sprite* mark = m_markImage;
    m_markImage->runAction(engine::Sequence::create({
        engine::ScaleTo::create(0.1f, 1.1f),
        engine::ScaleTo::create(0.1f, 1.0f),
        engine::DelayTime::create(seconds),
        engine::CallFunc::create([mark]() { mark->setVisible(false); }),
    }));
}

// Runs when the reveal ends. The stage was already set by the announcement, so a value past
// kLastQuestion means there is no further question and the podium goes up.
void MultiGameScene::nextQuestionStep()
{
    if (MultiGameInfo::Stage > kLastQuestion) {
        buttonDisable();
        showResult();
        return;
    }
    quizInit(MultiGameInfo::QuizNum, MultiGameInfo::QuizNumSub);
    showQuestionTexts();
    // Reopened last, so that a word can win only once the new answer and tiles are in place.
    m_questionClosed = false;
}

// The answer view.

void MultiGameScene::answerViewBtnCallBack(engine::Ref*)
{
    // The flag is set when the request goes out, not when it is granted, so it covers a pending
    // purchase as well as a completed one.
    if (m_answerViewBought) {
        KDUtils::showToast("정답보기가 활성화 되었습니다.", TOAST_TOP);
        return;
    }
    if (m_questionClosed) {
        KDUtils::showToast("문제가 준비중입니다.", TOAST_TOP);
        return;
    }
    KDUtils::playEffect(kClickSound);
    // The server owns the balance and charges it; this only refuses early.
    if (MemberInfo::Coin < kAnswerViewPrice) {
        KDUtils::showToast(kCoinsShortMessage, TOAST_TOP);
        return;
    }
    // A shortage or failure reply clears this again, and so does quizInit for the next question.
    m_answerViewBought = true;
    m_answerViewButton->setEnabled(false);
    Json::Value payload;
    payload["i"] = KDBase64::getInstance()->Base64Encode(KDEnvironment::getInstance()->getMemberID());
    payload["t"] = 1;
    KDSocketIO::getInstance()->emit("gA", KDSocketIO::payloadText(payload));
}

void MultiGameScene::onAnswerViewGranted(const std::string& data)
{
    Json::Value reply;
    if (!ReplyFields::parse(data.c_str(), reply))
        return;
    // The balance is taken over before the check below, because the charge stands even if the
    // question has moved on.
    MemberInfo::Coin = ReplyFields::intOf(reply, "c", 0);
    updateCoin();
    // A further tap on this question then only brings up the toast for an answer already bought.
    m_answerViewButton->setEnabled(true);
    // A grant that arrives after the question moved on must not show the
    // next question's answer.
    if (!m_answerViewBought)
        return;
    showExample(m_answer);
    KDUtils::playEffect("sounds/sound_answer.mp3");
    // If onQuestionWon stops this pulse halfway, it resets the label's scale itself.
    m_exampleLabel->runAction(engine::Sequence::create({
        engine::ScaleTo::create(0.1f, 1.3f),
        engine::ScaleTo::create(0.1f, 1.0f),
    }));
}

void MultiGameScene::onAnswerViewShort(const std::string& data)
{
    KDUtils::showToast(kCoinsShortMessage, TOAST_TOP);
    // The purchase is undone before the reply is parsed, so even an unreadable one leaves the
    // button usable.
    m_answerViewBought = false;
    m_answerViewButton->setEnabled(true);
    Json::Value reply;
    if (!ReplyFields::parse(data.c_str(), reply))
        return;
    MemberInfo::Coin = ReplyFields::intOf(reply, "c", 0);
    updateCoin();
}

// The coin balance stays as it was, and the player can ask again for the same question.
void MultiGameScene::onAnswerViewFailed()
{
    KDUtils::showToast("통신 중 오류가 발생하였습니다. 재시도 해주세요.", TOAST_TOP);
    m_answerViewBought = false;
    m_answerViewButton->setEnabled(true);
}

// The race's screen and its questions: the layout, the tile order every
// device agrees on, placing tiles, judging a full row and the answer view.
#include "multi/RaceSceneTest.h"

#include "app/KDBase64.h"
#include "app/KDEnvironment.h"
#include "coins/InAppLayer.h"
#include "multi/TileShuffle.h"
#include "net/MemberInfo.h"
#include "net/MultiGameInfo.h"
#include "net/StageInfo.h"
#include "net/StageInfoItem.h"

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/ui/EditBox.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"
#include "engine/scene/ui/ScrollView.h"

#include <algorithm>

namespace {

// Drives a running race through taps, server events and clock steps, then checks the scene through
// its getters and the messages it sent. The scene is built from static state in MultiGameInfo,
// StageInfo and MemberInfo, so stage, question numbers, players and coins are set before
// startRace. Later questions come from an "N" event followed by 1.75 s, or from a direct call of
// quizInit on the same layer. What sent() returns covers the time since it was last read, so an
// empty list after an earlier check means nothing new went out. The encoded member id is what the
// right answer and the answer view request carry as "i".
std::string encodedMember()
{
    return KDBase64::getInstance()->Base64Encode("member-race");
}

// The texts come in the order of the tile buttons, which is also their order on the grid, row by
// row. Every tile must carry a Label under kTileLabelTag, as the cast does not check it.
std::vector<std::string> tileOrder(const MultiGameScene* race)
{
    std::vector<std::string> texts;
    for (const engine::MenuItemImage* tile : race->getTileButtons())
        texts.push_back(static_cast<engine::Label*>(tile->getChildByTag(MultiGameScene::kTileLabelTag))->getString());
    return texts;
}

// Looks at direct children only and returns the first match, so an image used several times yields
// its first sprite. Null means no such image or a node that is not a sprite.
const engine::Sprite* spriteWithImage(engine::Node* layer, const std::string& image)
{
    for (engine::Node* child : layer->getChildren())
        if (child->getImagePath() == image)
            return dynamic_cast<engine::Sprite*>(child);
    return nullptr;
}

} // namespace

TEST_F(RaceSceneTest, BuildsTheScreenOfTheFirstQuestion)
{
    // QuizNum picks the record and QuizNumSub the question inside it, both counted from 0: 1 and 0
    // mean the first question of the second record.
    MultiGameInfo::Stage = 1;
    MultiGameInfo::QuizNum = 1;
    MultiGameInfo::QuizNumSub = 0;
    MultiGameScene* layer = startRace();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 7001);

    EXPECT_EQ(layer->getTopicLabel()->getString(), "1스테이지 : 주제1");
    EXPECT_EQ(layer->getTopicLabel()->getPosition(), engine::Vec2(360, 764));
    EXPECT_EQ(layer->getExampleLabel()->getString(), raceQuestion(1, 0).example);
    EXPECT_EQ(layer->getExampleLabel()->getPosition(), engine::Vec2(360, 690));
    EXPECT_EQ(layer->getAnswer(), "대한민국");
    EXPECT_EQ(layer->getPreviousAnswer(), "대한민국");
    EXPECT_EQ(layer->getCoinLabel()->getString(), "100");
    EXPECT_EQ(layer->getCoinLabel()->getPosition(), engine::Vec2(330, 1242));
    EXPECT_FALSE(layer->getMarkImage()->isVisible());
    EXPECT_EQ(layer->getMarkImage()->getPosition(), engine::Vec2(360, 515));

    // The top bar's three buttons one after another from W/2 - 8.
    engine::MenuItemImage* answerView = layer->getAnswerViewButton();
    EXPECT_EQ(answerView->getImagePath(), "images/multi/multi_game_answer_btn_n.png");
    EXPECT_GT(answerView->getPositionX(), 352 + 7);
    EXPECT_EQ(answerView->getPositionY(), 1274);
    EXPECT_EQ(layer->getSendButton()->getPosition(), engine::Vec2(559, 833));
    EXPECT_EQ(layer->getChatView()->getPosition(), engine::Vec2(7, 917));
    EXPECT_EQ(layer->getChatEditBox()->getPosition(), engine::Vec2(14, 838));
    EXPECT_EQ(layer->getChatEditBox()->getMaxLength(), 25);

    // Sixteen tiles in two rows of eight, 76 wide and 10 apart.
    ASSERT_EQ(layer->getTileButtons().size(), 16u);
    // The step of 86 is the tile's 76 plus the gap of 10. Tile 9 is column 1 of the lower row, at
    // (107, 174). The last column starts at 623 and ends at 699, which leaves the same 21 on the
    // right of the 720 wide screen as on the left.
    for (size_t n = 0; n < 16; ++n) {
        const engine::MenuItemImage* tile = layer->getTileButtons()[n];
        SCOPED_TRACE("tile " + std::to_string(n));
        EXPECT_EQ(tile->getPosition(), engine::Vec2(21 + 86 * static_cast<float>(n % 8), n < 8 ? 260 : 174));
        EXPECT_EQ(tile->getTag(), MultiGameScene::kTileInGrid);
        EXPECT_EQ(tile->getImagePath(), "images/multi/game_type4_ex_img2.png");
    }
    EXPECT_TRUE(layer->getTileMenu()->isEnabled());

    // The player board: names and counts at 181 + 119 i, this player marked.
    for (int i = 0; i < 4; ++i) {
        const std::string name = std::vector<std::string>{kMe, "가람", "나래", "다온"}[static_cast<size_t>(i)];
        SCOPED_TRACE(name);
        const MultiGameInfoItem* player = MultiGameInfo::PlayerList.at(name);
        ASSERT_NE(player, nullptr);
        ASSERT_NE(player->NameLabel, nullptr);
        EXPECT_EQ(player->NameLabel->getString(), name);
        EXPECT_EQ(player->NameLabel->getPosition(), engine::Vec2(181 + 119.0f * i, 607));
        ASSERT_NE(player->CountLabel, nullptr);
        EXPECT_EQ(player->CountLabel->getString(), "0");
        EXPECT_EQ(player->CountLabel->getPosition(), engine::Vec2(181 + 119.0f * i, 581));
    }
    const engine::Sprite* me = spriteWithImage(layer, "images/multi/multi_wait_matching_me.png");
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->getPosition(), engine::Vec2(181 - 52, 625));
    ASSERT_NE(spriteWithImage(layer, "images/multi/multi_game_nick1.png"), nullptr);
    // Building the board empties this list, while PlayerList keeps the records that hold the
    // labels.
    EXPECT_TRUE(MultiGameInfo::PlayerListVector.empty());

    ASSERT_EQ(layer->getChatLines().size(), 1u);
    EXPECT_EQ(layer->getChatLines().at(0)->getString(), "[알림] 게임이 시작되었습니다");
    EXPECT_EQ(layer->getChatLines().at(0)->getTextColor(), engine::Color4B(0, 126, 255, 255));
}

// Two players take the middle two of the four columns: 300 is 181 + 119 and 419 is one step
// further. The cells follow the order in which the players were entered, so this player comes
// second here and the marker moves along, 52 to the left of the name.
TEST_F(RaceSceneTest, AFriendMatchHasTheTwoCellBoard)
{
    MultiGameInfo::IsPVP = true;
    enterPlayers({"가람", kMe});
    MultiGameScene* layer = startRace();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(spriteWithImage(layer, "images/multi/multi_game_nick2.png"), nullptr);
    EXPECT_EQ(MultiGameInfo::PlayerList.at("가람")->NameLabel->getPosition(), engine::Vec2(300, 607));
    EXPECT_EQ(MultiGameInfo::PlayerList.at(kMe)->NameLabel->getPosition(), engine::Vec2(419, 607));
    EXPECT_EQ(spriteWithImage(layer, "images/multi/multi_wait_matching_me.png")->getPosition(),
              engine::Vec2(419 - 52, 625));
}

TEST_F(RaceSceneTest, SlotsAreSpacedEightForSevenLettersTenOtherwiseAndOneLetterIsCentred)
{
    MultiGameScene* layer = startRace();
    ASSERT_NE(layer, nullptr);
    struct Case {
        int record, index;
        int letters;
        float firstX;
        float step;
    };
    // A slot is 94 wide and x is its left edge, so the first x is half of what the row leaves free
    // of 720. Three letters take 3 * 94 + 2 * 10 = 302, which gives 209. Seven letters with gaps
    // of 10 would take 718 and leave 1 on each side; gaps of 8 take 706 and leave 7.
    const std::vector<Case> cases{
        // A table laid out by hand, its comments beside their rows.
        // clang-format off
        {0, 2, 1, 313, 0},  // centred on W/2: 360 - 94/2
        {0, 1, 2, 261, 104}, {0, 0, 3, 209, 104}, {1, 0, 4, 157, 104},
        {1, 1, 5, 105, 104}, {0, 3, 6, 53, 104},
        {0, 4, 7, 7, 102},  // the one length with gaps of 8
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(raceQuestion(c.record, c.index).answer);
        // The same layer takes one question after another, so each round also checks that the
        // slots, records and tiles of the round before were replaced and not added to.
        layer->quizInit(c.record, c.index);
        const auto& slots = layer->getAnswerSlots();
        ASSERT_EQ(slots.size(), static_cast<size_t>(c.letters));
        ASSERT_EQ(layer->getSlotRecords().size(), slots.size());
        for (size_t i = 0; i < slots.size(); ++i) {
            const engine::Vec2 expected(c.firstX + c.step * static_cast<float>(i), 370);
            EXPECT_EQ(slots[i]->getPosition(), expected) << "slot " << i;
            // Slots and records run in parallel: record i belongs to slot i, and the other tests
            // rely on that index.
            EXPECT_EQ(layer->getSlotRecords().at(i)->SlotPosition, expected);
            EXPECT_EQ(slots[i]->getImagePath(), "images/multi/game_type4_answer_img.png");
        }
        // Symmetric about the middle of the screen.
        const float right = slots.back()->getPositionX() + 94;
        EXPECT_FLOAT_EQ(slots.front()->getPositionX() + right, 720);
        // The previous question's slots are gone from the layer.
        size_t shown = 0;
        for (engine::Node* child : layer->getChildren())
            shown += child->getImagePath() == "images/multi/game_type4_answer_img.png" ? 1 : 0;
        EXPECT_EQ(shown, slots.size());
        EXPECT_EQ(layer->getTileMenu()->getChildrenCount(), 16u);
    }
}

TEST_F(RaceSceneTest, TwoDevicesGivenTheSameNumbersShowTheSameTileOrder)
{
    // The shuffle's seed is the sum of these three numbers, here 3 + 1 + 1 = 5. Devices agree on
    // the order without exchanging it, as long as they hold the same numbers and the same tile
    // text.
    MultiGameInfo::Stage = 3;
    MultiGameInfo::QuizNum = 1;
    MultiGameInfo::QuizNumSub = 1;
    ASSERT_NE(startRace(), nullptr);
    const std::vector<std::string> first = tileOrder(race());

    // The other device: a fresh scene with the same three numbers.
    enterPlayers({kMe, "가람"});
    MultiGameInfo::Stage = 3;
    MultiGameInfo::QuizNum = 1;
    MultiGameInfo::QuizNumSub = 1;
    ASSERT_NE(startRace(), nullptr);
    EXPECT_EQ(tileOrder(race()), first);

    // The protocol's order for this input, and a different one for another stage.
    std::vector<std::string> expected;
    const std::string entry = raceQuestion(1, 1).tiles;
    // Splits at the commas. For the last piece find returns npos, which min cuts to the length, so
    // start ends one past the length and the loop stops. For "a,b" start goes 0, 2, 4.
    for (size_t start = 0; start <= entry.size();) {
        const size_t comma = std::min(entry.find(',', start), entry.size());
        expected.push_back(entry.substr(start, comma - start));
        start = comma + 1;
    }
    TileShuffle::shuffle(expected, 3 + 1 + 1);
    EXPECT_EQ(first, expected);
    // Showing the question again must start from the record's own order. Shuffling the tiles as
    // they already lie would give a different order on a device that had seen the question before.
    race()->quizInit(1, 1);
    EXPECT_EQ(tileOrder(race()), first);
    // quizInit reads the stage at the time of the call, so changing it alone moves the seed from 5
    // to 6.
    MultiGameInfo::Stage = 4;
    race()->quizInit(1, 1);
    EXPECT_NE(tileOrder(race()), first);
}

TEST_F(RaceSceneTest, ATileGoesToTheFirstFreeSlotAndBackToItsOwnGridPlace)
{
    MultiGameScene* layer = startRace(); // 호랑이
    ASSERT_NE(layer, nullptr);
    engine::MenuItemImage* ho = tileWith("호");
    engine::MenuItemImage* rang = tileWith("랑");
    engine::MenuItemImage* i = tileWith("이");
    ASSERT_TRUE(ho && rang && i);
    const engine::Vec2 hoHome = ho->getPosition();
    const auto& slots = layer->getAnswerSlots();

    tapTile(ho);
    tapTile(rang);
    EXPECT_EQ(ho->getPosition(), slots[0]->getPosition());
    EXPECT_EQ(rang->getPosition(), slots[1]->getPosition());
    // The tag tells whether a tile lies in the grid or in a slot, so it has to change together
    // with the position and the slot's record.
    EXPECT_EQ(ho->getTag(), MultiGameScene::kTileInSlot);
    // The 76 wide tile is enlarged to cover the 94 wide slot, and the slot's own image is hidden
    // beneath it.
    EXPECT_FLOAT_EQ(ho->getScale(), 94.0f / 76);
    EXPECT_FALSE(slots[0]->isVisible());
    EXPECT_EQ(layer->getSlotRecords().at(0)->PlacedTile, ho);
    // The way back is kept in the slot's record, not in the tile, so a tile can only find its grid
    // place through the slot it occupies.
    EXPECT_EQ(layer->getSlotRecords().at(0)->HomePosition, hoHome);

    // Back to where it came from; its slot shows again.
    h.tap(ho);
    EXPECT_EQ(ho->getPosition(), hoHome);
    EXPECT_EQ(ho->getTag(), MultiGameScene::kTileInGrid);
    EXPECT_FLOAT_EQ(ho->getScale(), 1);
    EXPECT_TRUE(slots[0]->isVisible());
    EXPECT_EQ(layer->getSlotRecords().at(0)->PlacedTile, nullptr);

    // The next tile fills the freed first slot, not the last one.
    tapTile(i);
    EXPECT_EQ(i->getPosition(), slots[0]->getPosition());
    EXPECT_TRUE(slots[2]->isVisible());
    // Two of the three slots are filled, so the row is not judged and no word goes out.
    EXPECT_EQ(sent(), std::vector<std::string>{});
    const std::vector<std::string> played = effects();
    // Four presses: two tiles placed, one taken back and one placed again. Taking a tile back
    // makes the same sound as placing it.
    EXPECT_EQ(std::count(played.begin(), played.end(), "sounds/sound_btn_click_game.wav"), 4);
}

TEST_F(RaceSceneTest, AWrongWordShowsTheFailMarkAndItsLastTileReturnsHalfASecondLater)
{
    MultiGameScene* layer = startRace(); // 호랑이
    ASSERT_NE(layer, nullptr);
    engine::MenuItemImage* ga = tileWith("가");
    const engine::Vec2 gaHome = ga->getPosition();
    tapTiles({"호", "랑", "가"});

    // The tiles are locked while the last one waits to return, so nothing can be moved in a full
    // row during that half second.
    EXPECT_FALSE(layer->getTileMenu()->isEnabled());
    EXPECT_TRUE(layer->getMarkImage()->isVisible());
    EXPECT_EQ(layer->getMarkImage()->getImagePath(), "images/multi/multi_game_fail.png");
    EXPECT_EQ(effects().back(), "sounds/sound_type3_fail.mp3");
    // A wrong word is reported too, with "a" as 0 and without the "i" and "s" that the right word
    // carries.
    EXPECT_EQ(sent(), std::vector<std::string>{R"(gM {"a":0,"m":"호랑가","t":1})"});

    // The two steps sit on either side of the half second: at 0.45 s the tile is still in its
    // slot, at 0.55 s it is back.
    h.advance(0.45f);
    EXPECT_EQ(ga->getTag(), MultiGameScene::kTileInSlot);
    EXPECT_FALSE(layer->getTileMenu()->isEnabled());
    h.advance(0.1f);
    EXPECT_EQ(ga->getPosition(), gaHome);
    EXPECT_EQ(ga->getTag(), MultiGameScene::kTileInGrid);
    EXPECT_TRUE(layer->getTileMenu()->isEnabled());
    EXPECT_TRUE(layer->getAnswerSlots()[2]->isVisible());
    // The others stay where they were put.
    EXPECT_EQ(layer->getSlotRecords().at(0)->PlacedTile->getTag(), MultiGameScene::kTileInSlot);
    EXPECT_NE(layer->getSlotRecords().at(1)->PlacedTile, nullptr);

    // The mark: two pulses of 0.1 s, then 1 s.
    h.advance(0.6f);
    EXPECT_TRUE(layer->getMarkImage()->isVisible());
    h.advance(0.1f);
    EXPECT_FALSE(layer->getMarkImage()->isVisible());
    EXPECT_FALSE(layer->isQuestionClosed());
}

TEST_F(RaceSceneTest, TheRightWordIsSentOnceAndTheTilesWaitForTheAnnouncement)
{
    MultiGameScene* layer = startRace(); // 호랑이
    ASSERT_NE(layer, nullptr);
    tapTiles({"호", "랑", "이"});
    // The question closes on this device as soon as the right word is complete, before the server
    // has named a winner.
    EXPECT_TRUE(layer->isQuestionClosed());
    EXPECT_FALSE(layer->getTileMenu()->isEnabled());
    EXPECT_FALSE(layer->getMarkImage()->isVisible());
    EXPECT_EQ(sent(),
              std::vector<std::string>{R"(gM {"a":1,"i":")" + encodedMember() + R"(","m":"호랑이","s":1,"t":1})"});

    // Nothing comes back by itself, and nothing reopens the tiles: not time,
    // not the leave question's cancel.
    h.advance(3);
    h.tap(layer->getSlotRecords().at(2)->PlacedTile);
    // The first back key opens the leave question and the second cancels it. Cancelling gives the
    // top menu back but must leave the tiles locked, because the question is still closed.
    h.back();
    ASSERT_NE(layer->getPopup(), nullptr);
    h.back();
    EXPECT_EQ(layer->getPopup(), nullptr);
    EXPECT_TRUE(layer->getMenu()->isEnabled());
    EXPECT_FALSE(layer->getTileMenu()->isEnabled());
    h.tap(layer->getSlotRecords().at(2)->PlacedTile);
    EXPECT_NE(layer->getSlotRecords().at(2)->PlacedTile, nullptr);
    EXPECT_EQ(sent(), std::vector<std::string>{});

    // The answer view is refused while the question waits for its winner.
    h.tap(layer->getAnswerViewButton());
    EXPECT_EQ(toasts(), std::vector<std::string>{"문제가 준비중입니다."});
    EXPECT_EQ(sent(), std::vector<std::string>{});
}

TEST_F(RaceSceneTest, AnswerViewNeedsTenCoinsIsSentOnceAndShowsTheAnswer)
{
    struct Case {
        int coins;
        bool sends;
    };
    // The two cases stand on either side of the price: 9 coins are refused on the device without
    // asking the server, 10 are just enough.
    for (const Case& c : {Case{9, false}, Case{10, true}}) {
        SCOPED_TRACE(std::to_string(c.coins) + " coins");
        MemberInfo::Coin = c.coins;
        enterPlayers({kMe, "가람"});
        MultiGameScene* layer = startRace();
        ASSERT_NE(layer, nullptr);
        h.tap(layer->getAnswerViewButton());
        if (!c.sends) {
            EXPECT_EQ(toasts(), std::vector<std::string>{"코인이 부족합니다. 충전 후 재시도 해주세요."});
            EXPECT_EQ(sent(), std::vector<std::string>{});
            EXPECT_TRUE(layer->getAnswerViewButton()->isEnabled());
            EXPECT_FALSE(layer->isAnswerViewBought());
            continue;
        }
        EXPECT_EQ(sent(), std::vector<std::string>{R"(gA {"i":")" + encodedMember() + R"(","t":1})"});
        // The button is off from the request until the reply, so a second press cannot send a
        // second request.
        EXPECT_FALSE(layer->getAnswerViewButton()->isEnabled());

        // The server takes the coins; the answer shows with a pulse.
        deliver("gAS", R"({"c":0})");
        EXPECT_EQ(MemberInfo::Coin, 0);
        EXPECT_EQ(layer->getCoinLabel()->getString(), "0");
        EXPECT_EQ(layer->getExampleLabel()->getString(), "호랑이");
        EXPECT_EQ(effects().back(), "sounds/sound_answer.mp3");
        EXPECT_TRUE(layer->getAnswerViewButton()->isEnabled());

        // A second press only says so.
        h.tap(layer->getAnswerViewButton());
        EXPECT_EQ(toasts().back(), "정답보기가 활성화 되었습니다.");
        EXPECT_EQ(sent(), std::vector<std::string>{});
    }
}

TEST_F(RaceSceneTest, AnswerViewRefusedOrFailedByTheServerCanBeAskedAgain)
{
    struct Case {
        const char* event;
        const char* data;
        const char* toast;
        int coinsAfter;
    };
    // Too few coins on the server comes with the server's balance, which replaces the local 50 by
    // 3. The failure event brings no balance, so the 50 stays.
    const std::vector<Case> cases{
        {"gAL", R"({"c":3})", "코인이 부족합니다. 충전 후 재시도 해주세요.", 3},
        {"gAE", "{}", "통신 중 오류가 발생하였습니다. 재시도 해주세요.", 50},
    };
    MultiGameScene* layer = startRace();
    ASSERT_NE(layer, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        MemberInfo::Coin = 50;
        h.tap(layer->getAnswerViewButton());
        // Both rounds use the same layer, so the second request going out shows that the first
        // refusal left nothing blocked.
        ASSERT_EQ(sent().size(), 1u);
        deliver(c.event, c.data);
        EXPECT_EQ(toasts().back(), c.toast);
        EXPECT_FALSE(layer->isAnswerViewBought());
        EXPECT_TRUE(layer->getAnswerViewButton()->isEnabled());
        EXPECT_EQ(MemberInfo::Coin, c.coinsAfter);
        EXPECT_EQ(layer->getExampleLabel()->getString(), raceQuestion(0, 0).example);
    }
}

TEST_F(RaceSceneTest, AGrantArrivingAfterTheQuestionMovedOnDoesNotRevealTheNextAnswer)
{
    MultiGameScene* layer = startRace();
    ASSERT_NE(layer, nullptr);
    h.tap(layer->getAnswerViewButton());
    // The request is still open when another player wins and the race moves on to the question
    // with index 1 of record 0.
    deliver("N", won(2, 0, 1, "가람"));
    h.advance(1.75f);
    ASSERT_EQ(layer->getAnswer(), "기린");
    // The late grant still updates the balance, but it belongs to the question that is gone, so
    // the example must stay as it is.
    deliver("gAS", R"({"c":90})");
    EXPECT_EQ(MemberInfo::Coin, 90);
    EXPECT_EQ(layer->getExampleLabel()->getString(), raceQuestion(0, 1).example);
    EXPECT_TRUE(layer->getAnswerViewButton()->isEnabled());
}

TEST_F(RaceSceneTest, CoinButtonsOpenTheCoinLayersOverTheRaceAndTheBackKeyClosesThem)
{
    struct Case {
        const char* button;
        const char* layerClass;
        int screen;
    };
    const std::vector<Case> cases{
        {"images/multi/multi_inapp_btn_n.png", "InAppLayer", 7003},
        {"images/multi/multi_free_btn_n.png", "OfferLayer", 7002},
    };
    MultiGameScene* layer = startRace();
    ASSERT_NE(layer, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layerClass);
        engine::Node* button = nullptr;
        for (engine::Node* child : layer->getMenu()->getChildren())
            if (child->getImagePath() == c.button)
                button = child;
        ASSERT_NE(button, nullptr);
        // Cleared so that the first effect in the list belongs to this press and not to the round
        // before.
        clearSounds();
        h.tap(button);
        EXPECT_EQ(effects().front(), "sounds/sound_btn_click.mp3");
        EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), c.screen);
        engine::Node* opened = nullptr;
        for (engine::Node* child : layer->getChildren())
            if (child->getClassName() == c.layerClass)
                opened = child;
        ASSERT_NE(opened, nullptr);
        // The largest 32-bit int, so no sibling can have a higher order than the opened layer.
        EXPECT_EQ(opened->getLocalZOrder(), 2147483647);
        // Both menus go off while the layer is open and come back when it closes, so presses meant
        // for the layer do not reach the race below.
        EXPECT_FALSE(layer->getMenu()->isEnabled());
        EXPECT_FALSE(layer->getTileMenu()->isEnabled());

        h.back();
        h.frame();
        EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 7001);
        EXPECT_TRUE(layer->getMenu()->isEnabled());
        EXPECT_TRUE(layer->getTileMenu()->isEnabled());
    }
    EXPECT_GE(h.activity().count("JniOfferWallPointCheck"), 2) << "on opening and on closing the free coins";
}

TEST_F(RaceSceneTest, AShopClosedOverThePodiumLeavesTheRaceDisabled)
{
    // Stage 20 makes the one announcement below the last of the race, so the podium opens while
    // the shop is still on the layer.
    MultiGameInfo::Stage = 20;
    MultiGameScene* layer = startRace();
    ASSERT_NE(layer, nullptr);
    layer->inAppBtnCallBack(nullptr);
    ASSERT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 7003);
    deliver("N", won(21, 0, 0, "가람"));
    h.advance(1.75f);
    ASSERT_NE(layer->getResultOverlay(), nullptr);
    InAppLayer* shop = nullptr;
    for (engine::Node* child : layer->getChildren())
        if (auto* found = dynamic_cast<InAppLayer*>(child))
            shop = found;
    ASSERT_NE(shop, nullptr);
    shop->btnCloseCallBack(nullptr);
    h.frame();
    // Closing a shop normally returns to screen 7001 and enables both menus. With the podium up it
    // must return to 7005 and leave menus, tiles and chat off, or the finished race could be
    // played on beneath the result.
    EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 7005);
    EXPECT_FALSE(layer->getMenu()->isEnabled());
    EXPECT_FALSE(layer->getTileMenu()->isEnabled());
    EXPECT_FALSE(layer->getChatEditBox()->isEnabled());
}

TEST_F(RaceSceneTest, LongTextsFromTheServerStayInsideTheirAreas)
{
    const std::string longName = "아주아주아주아주길고길고길고긴닉네임입니다정말로";
    enterPlayers({kMe, longName});
    // The shared record is changed in place before startRace, and QuizNum 2 makes the scene take
    // its texts from it.
    StageInfoItem* record = StageInfo::stageInfoList.at(2);
    record->Subject = std::string(60, 'W');
    record->ExampleList[0] = "ㄱㄴㄷㄹㅁㅂㅅㅇㅈㅊㅋㅌㅍㅎㄱㄴㄷㄹㅁㅂㅅㅇㅈㅊㅋㅌㅍㅎ";
    MultiGameInfo::QuizNum = 2;
    MultiGameInfo::QuizNumSub = 0;
    MultiGameScene* layer = startRace();
    ASSERT_NE(layer, nullptr);
    // The world bounding box includes the node's scale, so a label shrunk to fit is measured at
    // the width it has on screen. The limit of 105 for a name keeps it inside the 119 step between
    // the board's cells.
    const auto widthOf = [](const engine::Node* node) { return node->getWorldBoundingBox().size.width; };
    EXPECT_LE(widthOf(layer->getTopicLabel()), 680);
    EXPECT_LE(widthOf(layer->getExampleLabel()), 620);
    EXPECT_LE(widthOf(MultiGameInfo::PlayerList.at(longName)->NameLabel), 105);
    // The answer the example shows once revealed is the same whatever its length.
    EXPECT_EQ(layer->getAnswer(), "사과");
}

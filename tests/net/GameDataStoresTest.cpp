/*
 * Checks the defaults of freshly created store items, who keeps such items alive, and what a reset
 * clears. The stores are static and outlive a test, so the fixture empties them after each one.
 * Items come from create() owned by the autorelease pool, and a store that takes one in holds a
 * reference of its own.
 */
#include "engine/base/AutoreleasePool.h"
#include "net/KDOfferwallInfo.h"
#include "net/MultiGameInfo.h"
#include "net/StageInfo.h"

#include <gtest/gtest.h>

namespace {

class GameDataStoresTest : public testing::Test {
protected:
    void TearDown() override
    {
        StageInfo::reSet();
        KDOfferwallInfo::reSet();
        // Set by hand because Reset() leaves IsPVP as it is; otherwise a true value would leak
        // into the next test.
        MultiGameInfo::IsPVP = false;
        MultiGameInfo::Reset();
        engine::AutoreleasePool::current().drain();
    }
};

TEST_F(GameDataStoresTest, ItemsStartWithTheirDefaults)
{
    StageInfoItem* stage = StageInfoItem::create();
    EXPECT_EQ(stage->Stage, 1);
    EXPECT_TRUE(stage->AnswerList.empty());
    KDOfferwallInfoItem* offer = KDOfferwallInfoItem::create();
    EXPECT_EQ(offer->Num, 1);
    EXPECT_EQ(offer->Type, -1);
    MultiGameInfoItem* player = MultiGameInfoItem::create();
    EXPECT_EQ(player->CountLabel, nullptr);
    EXPECT_TRUE(engine::AutoreleasePool::current().contains(stage));
}

TEST_F(GameDataStoresTest, AStoreKeepsItsItemsAliveAfterTheFrame)
{
    StageInfoItem* stage = StageInfoItem::create();
    stage->Subject = "동물";
    StageInfo::stageInfoList.pushBack(stage);
    // Stands in for the end of a frame: the pool gives up its reference, so from here on the
    // list's own reference keeps the item alive.
    engine::AutoreleasePool::current().drain();
    ASSERT_EQ(StageInfo::stageInfoList.size(), 1u);
    EXPECT_EQ(StageInfo::stageInfoList.at(0)->Subject, "동물");
    StageInfo::reSet();
    EXPECT_TRUE(StageInfo::stageInfoList.empty());
}

TEST_F(GameDataStoresTest, MultiGameResetKeepsTheMatchKind)
{
    MultiGameInfo::Stage = 7;
    MultiGameInfo::QuizNum = 3;
    MultiGameInfo::QuizNumSub = 2;
    MultiGameInfo::IsPVP = true;
    MultiGameInfoItem* player = MultiGameInfoItem::create();
    player->Name = "별빛여우";
    player->CountLabel = reinterpret_cast<engine::Label*>(player); // any non-null marker
    // The test's own reference keeps player readable after Reset() has emptied both containers;
    // the release() at the end balances it.
    player->retain();
    MultiGameInfo::PlayerListVector.pushBack(player);
    MultiGameInfo::PlayerList.insert(player->Name, player);

    MultiGameInfo::Reset();
    EXPECT_EQ(MultiGameInfo::Stage, 1);
    EXPECT_EQ(MultiGameInfo::QuizNum, 0);
    EXPECT_EQ(MultiGameInfo::QuizNumSub, 0);
    EXPECT_TRUE(MultiGameInfo::IsPVP);
    EXPECT_TRUE(MultiGameInfo::PlayerListVector.empty());
    EXPECT_TRUE(MultiGameInfo::PlayerList.empty());
    EXPECT_EQ(player->CountLabel, nullptr);
    player->release();
}

} // namespace

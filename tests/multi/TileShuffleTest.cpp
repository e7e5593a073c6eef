// The tile order is a protocol between the devices of a match: the golden
// orders below pin it, so that a change of the generator or of the draw
// shows here before two players see different grids.
#include "multi/TileShuffle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> numbered()
{
    std::vector<std::string> tiles;
    for (int i = 1; i <= 16; ++i)
        tiles.push_back(std::to_string(i));
    return tiles;
}

std::vector<std::string> shuffled(long long seed)
{
    std::vector<std::string> tiles = numbered();
    TileShuffle::shuffle(tiles, seed);
    return tiles;
}

} // namespace

TEST(TileShuffleTest, GoldenOrders)
{
    struct Case {
        long long seed;
        std::vector<std::string> order;
    };
    const std::vector<Case> cases{
        {1, {"15", "10", "14", "3", "5", "4", "7", "12", "11", "13", "9", "2", "1", "16", "8", "6"}},
        {23, {"9", "6", "13", "4", "5", "10", "12", "14", "11", "8", "3", "1", "2", "16", "7", "15"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        EXPECT_EQ(shuffled(c.seed), c.order);
    }
}

TEST(TileShuffleTest, SeedIsTheSumOfTheThreeNumbersAndZeroRemaindersStartAtOne)
{
    EXPECT_EQ(TileShuffle::seedOf(3, 10, 2), 15);
    // 0 and the modulus itself both leave a remainder of 0, which becomes 1.
    EXPECT_EQ(shuffled(0), shuffled(1));
    EXPECT_EQ(shuffled(2147483647), shuffled(1));
    EXPECT_EQ(shuffled(2147483647LL + 23), shuffled(23));
    EXPECT_NE(shuffled(2), shuffled(1));
}

TEST(TileShuffleTest, KeepsEveryTileAndPadsAShortEntryToSixteen)
{
    std::vector<std::string> tiles = shuffled(77);
    std::vector<std::string> sorted = tiles;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> expected = numbered();
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);

    std::vector<std::string> shortEntry{"가", "나", "다"};
    TileShuffle::shuffle(shortEntry, 77);
    ASSERT_EQ(shortEntry.size(), 16u);
    // The same places as the full entry's first three tiles.
    for (size_t i = 0; i < 16; ++i) {
        if (tiles[i] == "1")
            EXPECT_EQ(shortEntry[i], "가");
        else if (tiles[i] == "2")
            EXPECT_EQ(shortEntry[i], "나");
        else if (tiles[i] == "3")
            EXPECT_EQ(shortEntry[i], "다");
        else
            EXPECT_EQ(shortEntry[i], "");
    }
}

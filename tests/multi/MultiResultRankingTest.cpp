#include "multi/MultiResultRanking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using MultiResultRanking::Player;

// Each group as "name:count" texts, in the group's order.
std::vector<std::vector<std::string>> groupsOf(const std::vector<Player>& players)
{
    std::vector<std::vector<std::string>> out;
    for (const auto& group : MultiResultRanking::rankGroups(players)) {
        out.emplace_back();
        for (const Player& p : group)
            out.back().push_back(p.name + ":" + std::to_string(p.correct));
    }
    return out;
}

} // namespace

TEST(MultiResultRankingTest, GroupsByEqualCountsHighestFirst)
{
    struct Case {
        const char* what;
        std::vector<Player> players; // in the player map's order
        std::vector<std::vector<std::string>> groups;
    };
    const std::vector<Case> cases{
        {"two share the top", {{"a", 1}, {"b", 5}, {"c", 3}, {"d", 5}}, {{"b:5", "d:5"}, {"c:3"}, {"a:1"}}},
        {"all at zero", {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}}, {{"a:0", "b:0", "c:0", "d:0"}}},
        {"a friend match", {{"a", 4}, {"b", 7}}, {{"b:7"}, {"a:4"}}},
        {"four different counts", {{"a", 2}, {"b", 4}, {"c", 1}, {"d", 3}}, {{"b:4"}, {"d:3"}, {"a:2"}, {"c:1"}}},
        {"three share the second", {{"a", 3}, {"b", 3}, {"c", 9}, {"d", 3}}, {{"c:9"}, {"b:3", "a:3", "d:3"}}},
        {"nobody", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(groupsOf(c.players), c.groups);
    }
}

TEST(MultiResultRankingTest, TheSwapSortDecidesTheOrderAmongEquals)
{
    // i = 0 swaps with the 2 at j = 2, which puts "b" behind "a": the order
    // among equals is the swap sort's, not the map's.
    EXPECT_EQ(groupsOf({{"a", 1}, {"b", 1}, {"c", 2}}),
              (std::vector<std::vector<std::string>>{{"c:2"}, {"b:1", "a:1"}}));
}

TEST(MultiResultRankingTest, NoMoreThanFourGroups)
{
    const auto groups = MultiResultRanking::rankGroups({{"a", 5}, {"b", 4}, {"c", 3}, {"d", 2}, {"e", 1}});
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[3][0].name, "d");
}

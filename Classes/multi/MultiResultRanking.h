#pragma once

#include <string>
#include <vector>

// The podium's rank groups: the players ordered by their correct answers
// and gathered by equal counts, highest first, at most four groups.
namespace MultiResultRanking {

inline constexpr int kGroupCount = 4;

struct Player {
    std::string name;
    int correct = 0;
};

// `players` in the player map's order. They are put in descending order by
// swapping entries i < j whenever i has fewer than j (players with equal
// counts keep no particular order), then group 1 takes the first player and
// every other with the same count, group 2 the next count, and so on.
// Players past the fourth group are left out.
std::vector<std::vector<Player>> rankGroups(std::vector<Player> players);

} // namespace MultiResultRanking

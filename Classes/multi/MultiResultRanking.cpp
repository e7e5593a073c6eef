/*
 * Sorts the players by correct answers, highest first, and splits them into groups of equal
 * counts, stopping at kGroupCount groups.
 */
#include "multi/MultiResultRanking.h"

#include <utility>

namespace MultiResultRanking {

std::vector<std::vector<Player>> rankGroups(std::vector<Player> players)
{
    const size_t n = players.size();
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (players[i].correct < players[j].correct)
                std::swap(players[i], players[j]);

    std::vector<std::vector<Player>> groups;
    // Each pass takes out all players who share the top count: 7, 5, 7, 2 gives {7, 7}, {5}, {2}.
    while (!players.empty() && groups.size() < static_cast<size_t>(kGroupCount)) {
        const int count = players.front().correct;
        std::vector<Player> group;
        std::vector<Player> rest;
        for (Player& player : players)
            (player.correct == count ? group : rest).push_back(std::move(player));
        groups.push_back(std::move(group));
        players = std::move(rest);
    }
    return groups;
}

} // namespace MultiResultRanking

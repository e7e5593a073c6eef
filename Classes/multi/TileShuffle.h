#pragma once

#include <string>
#include <vector>

// The order of the sixteen syllable tiles of a race question. Every player
// of a match must see the same order, so this is a protocol between devices,
// fixed here to the draw: change nothing in it without changing every client
// at once.
//
// The generator is the minimal standard LCG (multiplier 48271, increment 0,
// modulus 2^31 - 1), seeded with `seed` reduced modulo 2^31 - 1 (a remainder
// of 0 becomes 1). For position p = 0 ... 14 in turn, k is drawn uniformly
// from 0 ... 15 - p and positions p and p + k swap. A draw from a range of n
// takes the next output x (1 ... 2^31 - 2) as x - 1, skips values at or above
// the largest multiple of n that fits, and keeps the remainder modulo n.
namespace TileShuffle {

inline constexpr int kTileCount = 16;

// The seed of a question: its number in the match plus its two catalogue indices.
long long seedOf(int stage, int recordIndex, int questionIndex);

// Shuffles `tiles` in place. They are first cut or padded with empty texts
// to kTileCount, so that a short catalogue entry still shuffles the same way
// everywhere.
void shuffle(std::vector<std::string>& tiles, long long seed);

} // namespace TileShuffle

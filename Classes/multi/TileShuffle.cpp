/*
 * Turns a question's numbers into a repeatable tile order. seedOf makes the seed, shuffle starts a
 * fresh generator from it, and each swap takes one draw, so equal seeds give equal orders.
 */
#include "multi/TileShuffle.h"

#include <cstdint>
#include <utility>

namespace {

constexpr uint64_t kModulus = 2147483647;
constexpr uint64_t kMultiplier = 48271;

class MinimalStandardGenerator {
public:
    explicit MinimalStandardGenerator(long long seed)
    {
        long long reduced = seed % static_cast<long long>(kModulus);
        // The remainder keeps the seed's sign in C++: -1 becomes 2147483646 here.
        if (reduced < 0)
            reduced += static_cast<long long>(kModulus);
        // A state of 0 would stay 0 for good, and draw would never return.
        m_state = reduced == 0 ? 1 : static_cast<uint64_t>(reduced);
    }

    // 1 ... 2^31 - 2.
    uint64_t next()
    {
        m_state = (m_state * kMultiplier) % kModulus;
        return m_state;
    }

    // Uniform in 0 ... n - 1, by rejection so that no value is favoured.
    unsigned draw(unsigned n)
    {
        const uint64_t range = kModulus - 1; // values 0 ... 2^31 - 3 after x - 1
        // For n = 16 the limit is 2147483632, so the top 14 values are drawn again.
        const uint64_t limit = range - range % n;
        for (;;) {
            const uint64_t value = next() - 1;
            if (value < limit)
                return static_cast<unsigned>(value % n);
        }
    }

private:
    uint64_t m_state = 1;
};

} // namespace

namespace TileShuffle {

long long seedOf(int stage, int recordIndex, int questionIndex)
{
    // Widened before adding, so the sum cannot overflow an int. Questions with equal sums share an
    // order: 1 + 2 + 3 and 2 + 1 + 3 both give 6.
    return static_cast<long long>(stage) + recordIndex + questionIndex;
}

void shuffle(std::vector<std::string>& tiles, long long seed)
{
    tiles.resize(kTileCount);
    MinimalStandardGenerator generator(seed);
    for (unsigned p = 0; p + 1 < kTileCount; ++p) {
        // With seed 1 the first output is 48271, and 48270 modulo 16 is 14, so tiles 0 and 14 swap
        // first.
        const unsigned k = generator.draw(kTileCount - p);
        std::swap(tiles[p], tiles[p + k]);
    }
}

} // namespace TileShuffle

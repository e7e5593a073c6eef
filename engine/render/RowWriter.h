#pragma once

#include "engine/render/SpanOps.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

constexpr uint32_t kWriteAllChannels = 0xffffffffu;

// Runs `draw` on `count` pixels at `dst`, then puts back the channels the
// canvas's colour write mask protects. With every channel writable (the usual
// case) this is just the draw.
template <typename Draw>
inline void writeRow(uint32_t* dst, int count, uint32_t writeMask, Draw&& draw)
{
    if (writeMask == kWriteAllChannels) {
        draw(dst);
        return;
    }
    thread_local std::vector<uint32_t> before;
    before.assign(dst, dst + count);
    draw(dst);
    span::keepMasked(dst, before.data(), count, writeMask);
}

// A per-thread scratch row of at least `count` elements.
template <typename T, int Slot>
inline T* scratchRow(size_t count)
{
    thread_local std::vector<T> row;
    if (row.size() < count)
        row.resize(count);
    return row.data();
}

} // namespace engine

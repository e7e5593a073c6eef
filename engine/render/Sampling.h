#pragma once

#include <cstdint>

// Reading a run of source pixels along a line through a picture, for the
// canvas's scaled and rotated paths. Coordinates are in source pixels at the
// centre of the first output pixel, with their step per output pixel; reads
// are clamped to the source rectangle [x0, x1) x [y0, y1).
namespace engine::sampling {

struct Source {
    const void* pixels = nullptr; // uint32_t RGBA words, or uint8_t coverage
    int stride = 0;               // in elements
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct Walk {
    double u = 0, v = 0, du = 0, dv = 0;
};

void nearestRgba(uint32_t* out, int count, const Source& source, const Walk& walk);
void bilinearRgba(uint32_t* out, int count, const Source& source, const Walk& walk);
void nearestCoverage(uint8_t* out, int count, const Source& source, const Walk& walk);
void bilinearCoverage(uint8_t* out, int count, const Source& source, const Walk& walk);

} // namespace engine::sampling

#pragma once

// Small helpers for tests of downloaded pictures: picture bytes made in
// memory, the files of a directory, and a frame pump for replies that come
// from a real server.

#include "support/SceneHarness.h"

#include "engine/image/Image.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace picture_fixtures {

// A PNG of one colour; alpha below 255 shows whether a save kept it.
inline std::string pngBytes(int width, int height, uint8_t alpha = 255)
{
    // Premultiplied RGBA, bytes R, G, B, A in memory.
    const uint32_t r = alpha / 2, g = alpha / 4, b = 0;
    const uint32_t pixel = r | (g << 8) | (b << 16) | (static_cast<uint32_t>(alpha) << 24);
    const engine::Image image(width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, pixel));
    const std::vector<unsigned char> bytes = image.encodePng();
    return std::string(bytes.begin(), bytes.end());
}

// Names of the entries of `directory`, recursively, relative to it.
inline std::set<std::string> filesUnder(const std::string& directory)
{
    std::set<std::string> names;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(directory, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        names.insert(std::filesystem::relative(it->path(), directory).string());
    return names;
}

// Runs frames until `done` holds or `realSeconds` of wall time have passed.
inline bool pumpUntil(SceneHarness& h, const std::function<bool()>& done, double realSeconds = 10)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        h.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace picture_fixtures

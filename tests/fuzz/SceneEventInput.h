#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One realtime event as a fuzz input: the first byte picks the event's name
// from the scene's own list; a byte past the list means the name is spelled
// out, up to the first newline of the rest (so that names the scene does not
// know, and near misses of those it knows, are tried too). The rest is the
// event's data as the connection hands it to the scene.
struct SceneEventInput {
    std::string name;
    std::string data;

    static SceneEventInput parse(const uint8_t* bytes, size_t size, const std::vector<std::string>& names)
    {
        SceneEventInput input;
        if (size == 0)
            return input;
        const std::string rest(reinterpret_cast<const char*>(bytes + 1), size - 1);
        const size_t pick = bytes[0] % (names.size() + 1);
        if (pick < names.size()) {
            input.name = names[pick];
            input.data = rest;
            return input;
        }
        const size_t newline = rest.find('\n');
        input.name = rest.substr(0, newline);
        input.data = newline == std::string::npos ? std::string() : rest.substr(newline + 1);
        return input;
    }
};

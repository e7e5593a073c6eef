#pragma once

#include <span>

// The words no nickname may contain, in the order they are searched. The
// list is data shared with the game server (nickname_forbidden_words.txt
// beside this header, one entry a line); the build compiles it into this
// table. Entries are UTF-8 and matched byte for byte; a few begin with a
// space and match only after one.
namespace ForbiddenWords {
std::span<const char* const> list();
}

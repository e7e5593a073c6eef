#pragma once

namespace engine {

// Key codes of keyboard events. Back is the Android back key and Escape on a
// desktop keyboard; the game relies on its value, 6.
enum class KeyCode : int {
    None = 0,
    Back = 6,
    Backspace = 7,
    Tab = 8,
    Enter = 35,
    Space = 59,
};

} // namespace engine

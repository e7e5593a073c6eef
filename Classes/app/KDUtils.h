#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefString.h"
#include "engine/base/RefVector.h"

namespace engine {
class Sprite;
} // namespace engine

// Where a toast sits on the screen. Any other value shows it at the bottom.
enum ToastPos : int {
    TOAST_TOP = 0,
    TOAST_CENTER = 1,
    TOAST_BOTTOM = 2,
};

// The game's toolbox: text formatting, splitting, a few numeric helpers, sound
// shortcuts and the in-game toast. It holds no state: every operation is
// class-wide, and the singleton exists so that callers reach it uniformly
// (`KDUtils::getInstance()->toComma(...)` and `KDUtils::toComma(...)` are the same).
//
// Texts are UTF-8 byte strings. The sound shortcuts and the toast live in the
// library game_utils_ui, which needs the engine's audio engine and nodes.
class KDUtils {
public:
    static KDUtils* getInstance();
    static void releaseInstance();

    // Text and numbers.

    // "1234567" -> "1,234,567": a comma every three characters from the right.
    // It does not look at the characters, so callers pass non-negative numbers.
    static std::string toComma(const std::string& digits);
    static std::string to_string(int value);
    static std::string to_string(int64_t value);
    // The leading decimal integer of the text (after blanks, with an optional
    // sign), 0 when there is none; values beyond int saturate.
    static int to_int(const std::string& text);
    // Characters of a text in which every non-ASCII character is 3 bytes long
    // (Hangul syllables): a byte below 0x80 is one character, any other byte
    // starts a 3-byte one.
    static int stringLength(const std::string& text);
    // Cuts at every occurrence of any of the separator characters; empty parts
    // are dropped.
    static std::vector<std::string> Split(const std::string& text, const std::string& separators);
    // The same parts as shared texts in a retaining list.
    static engine::RefVector<engine::RefString> SplitShared(const std::string& text, const std::string& separators);
    // floor(x * 10^digits + 0.5) / 10^digits.
    static double Rounding(double x, int digits);
    // "1분1.5초" for 61500 ms; from 61 minutes on always "60분0초".
    static std::string clearTimeString(int64_t milliseconds);
    // Absolute value with thousands separators, then "w", which the bitmap
    // number font draws as the currency sign.
    static std::string getCommaToBMFontWon(int value);
    // Replaces every occurrence from left to right; an inserted replacement is
    // not scanned again. An empty search text changes nothing.
    static std::string replaceAll(const std::string& text, const std::string& search, const std::string& replacement);

    // Random numbers.

    // Reseeds the C library generator with the current second and draws one
    // value r: r when n is 0, else r mod n. Two calls in the same second agree.
    static int getRandom(int n);
    // base + (r mod n) with the same seeding; base + r when n is 0.
    static int getRandom(int base, int n);
    // r from the system's strong generator (32 bits): |r mod n|, or |r| when n is 0.
    static int getArc4random(int n);
    // |(r mod n) + base|; |r + base| when n is 0.
    static int getArc4random(int n, int base);
    // As getArc4random(int) on 64 bits.
    static int64_t getArc4random(int64_t n);

    // Geometry.
    static float getDistance(const engine::Vec2& a, const engine::Vec2& b);
    // Direction from (x1, y1) to (x2, y2) in degrees.
    static float getAngle(float x1, float y1, float x2, float y2);
    // Sprites overlap (game_utils_ui; world boxes, so the two may have different
    // parents). Without pixelPerfect the boxes decide; with it, only a pixel
    // where both pictures are opaque does (any alpha above zero, whatever the
    // colour), over the part of the overlap inside the window. The sprites' own
    // pictures count, not their children; visibility and opacity do not.
    static bool areSpritesColliding(engine::Sprite* a, engine::Sprite* b, bool pixelPerfect);
    // Whether the boxes overlap once each is shrunk about its centre to half
    // sizes of width / factor and height / factor (2 keeps the box). A factor
    // that is not positive gives no box.
    static bool intersectsSprite(engine::Sprite* a, engine::Sprite* b, float fa, float fb);

    // Sound shortcuts (game_utils_ui): thin calls into the engine's audio
    // engine, safe to call from the loading scene's preload thread.
    static unsigned playEffect(const std::string& path);
    static unsigned playEffect(const std::string& path, bool loop);
    static void preloadEffect(const std::string& path);
    static void pauseAllEffects();
    static void resumeAllEffects();
    static void stopAllEffects();
    static void stopEffect(unsigned id);
    static void playBackgroundMusic(const std::string& path);
    static void playBackgroundMusic(const std::string& path, bool loop);
    static void preloadBackgroundMusic(const std::string& path);
    static void pauseBackgroundMusic();
    static void resumeBackgroundMusic();
    static void stopBackgroundMusic();
    static bool isBackgroundMusicPlaying();

    // A short notice over the running scene (game_utils_ui). Toasts do not
    // queue: a second one is drawn over the first.
    static void showToast(const char* message, ToastPos position);

private:
    KDUtils() = default;
};

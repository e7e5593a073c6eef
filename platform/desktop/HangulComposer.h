#pragma once

#include <string>
#include <vector>

// Korean typing on a Latin keyboard, on the standard two-set (dubeolsik)
// layout: each letter key is a consonant or a vowel, and the composer builds
// syllables from them as a Korean keyboard does (initial, medial, final; a
// final moves on to the next syllable when a vowel follows; compound vowels
// and finals). Text in, text out: no engine, no window.
//
//     HangulComposer composer;
//     std::string committed;
//     for (char key : std::string("dkssud"))
//         committed += composer.type(key);
//     committed += composer.flush(); // "안녕"
class HangulComposer {
public:
    // The jamo a key stands for, as a compatibility jamo code point; 0 for a
    // key that is not a letter. Shift gives the doubled consonants and the
    // two extra vowels; other capitals type as their small letters.
    static char32_t jamoForKey(char key);

    // Types one key. Returns the text this key completed (the syllable before
    // it, or a non-letter key itself); the rest stays in composition().
    std::string type(char key);

    // Backspace while composing takes the last jamo typed. False when nothing
    // is being composed: the caller deletes a whole character instead.
    bool backspace();

    // Ends the syllable being composed and returns it (empty if none).
    std::string flush();

    // The syllable being composed, as it is shown; empty when none.
    std::string composition() const;
    bool composing() const { return !m_jamo.empty(); }

private:
    struct Syllable {
        char32_t initial = 0;
        char32_t medial = 0;
        char32_t final = 0;
    };
    // The syllable the typed jamo make, or false when the last jamo cannot
    // join the ones before it.
    static bool build(const std::vector<char32_t>& jamo, Syllable& out);
    static std::string render(const Syllable& syllable);

    std::string typeJamo(char32_t jamo);

    // The jamo of the syllable being composed, in the order typed.
    std::vector<char32_t> m_jamo;
};

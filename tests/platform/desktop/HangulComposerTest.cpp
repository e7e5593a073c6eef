// The built-in two-set composer: Latin keys in, Korean text out, as a Korean
// keyboard composes it.

#include "platform/desktop/HangulComposer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The keys typed one by one, then the composition ended; '<' is Backspace.
std::string typeKeys(HangulComposer& composer, const std::string& keys)
{
    std::string text;
    for (char key : keys) {
        if (key != '<') {
            text += composer.type(key);
        } else if (!composer.backspace() && !text.empty()) {
            // Nothing composed: the last whole character goes, as the box does it.
            size_t cut = text.size() - 1;
            while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
                --cut;
            text.erase(cut);
        }
    }
    return text;
}

TEST(HangulComposerTest, TypesRealWords)
{
    struct Case {
        const char* keys;
        const char* expected;
    };
    const Case cases[] = {
        {"dkssud", "안녕"},
        {"ghfkddl", "호랑이"},
        {"ekfr", "닭"},           // a compound final
        {"dkswdk", "앉아"},       // a compound final split by the vowel after it
        {"djqtdj", "없어"},
        {"dlfrrl", "읽기"},
        {"rhoscksgdk", "괜찮아"}, // compound vowel and compound final in one word
        {"qnpfr", "뷁"},          // both compounds in one syllable
        {"rkqwkrl", "갑자기"},    // a final moved on by the vowel after it
        {"Rkc", "깣"},            // Shift gives the doubled consonants
        {"ekE", "다ㄸ"},          // ㄸ is never a final
        {"rr", "ㄱㄱ"},           // two consonants stand alone
        {"hk", "ㅘ"},             // a vowel with no consonant before it
        {"GKS", "한"},            // capitals without a shifted jamo type as small letters
        {"gks 1?", "한 1?"},      // other keys end the syllable and type themselves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        HangulComposer composer;
        std::string text = typeKeys(composer, c.keys);
        text += composer.flush();
        EXPECT_EQ(text, c.expected);
        EXPECT_FALSE(composer.composing());
    }
}

TEST(HangulComposerTest, BackspaceTakesOneJamoOfTheSyllableThenWholeCharacters)
{
    struct Case {
        const char* keys;
        const char* committed;
        const char* composing;
    };
    const Case cases[] = {
        // A table laid out by hand, its comments beside their rows.
        // clang-format off
        {"ekfr<", "", "달"},      // the second part of a compound final
        {"ekfr<<", "", "다"},
        {"ekfr<<<", "", "ㄷ"},
        {"ekfr<<<<", "", ""},
        {"ekfr<<q", "", "답"},    // typing goes on from what is left
        {"rhk<", "", "고"},       // the second part of a compound vowel
        {"rkrk<", "가", "ㄱ"},    // a split syllable: the moved consonant stays
        {"rkrk<<", "가", ""},
        {"rkrk<<<", "", ""},      // then whole characters
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        HangulComposer composer;
        EXPECT_EQ(typeKeys(composer, c.keys), c.committed);
        EXPECT_EQ(composer.composition(), c.composing);
    }
}

TEST(HangulComposerTest, OnlyLettersAreJamo)
{
    EXPECT_EQ(HangulComposer::jamoForKey('r'), U'\u3131');
    EXPECT_EQ(HangulComposer::jamoForKey('R'), U'\u3132');
    EXPECT_EQ(HangulComposer::jamoForKey('P'), U'\u3156');
    for (char key : {'1', ' ', '-', '\n', '['})
        EXPECT_EQ(HangulComposer::jamoForKey(key), 0u) << key;
}

} // namespace

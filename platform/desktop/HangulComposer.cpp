#include "platform/desktop/HangulComposer.h"

#include "engine/text/Utf8.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// Compatibility jamo (U+3131..U+3163): consonants first, then the vowels in
// the order the precomposed syllables count them.
constexpr char32_t kFirstVowel = 0x314F;
constexpr char32_t kLastVowel = 0x3163;
constexpr char32_t kFirstSyllable = 0xAC00;
constexpr int kMedialCount = 21;
constexpr int kFinalCount = 28;

// Initial consonants, in the order the precomposed syllables count them.
constexpr std::array<char32_t, 19> kInitials = {0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139, 0x3141,
                                                0x3142, 0x3143, 0x3145, 0x3146, 0x3147, 0x3148, 0x3149,
                                                0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
// Final consonants, likewise; index 0 of the syllable's count is "no final".
constexpr std::array<char32_t, 27> kFinals = {0x3131, 0x3132, 0x3133, 0x3134, 0x3135, 0x3136, 0x3137, 0x3139, 0x313A,
                                              0x313B, 0x313C, 0x313D, 0x313E, 0x313F, 0x3140, 0x3141, 0x3142, 0x3144,
                                              0x3145, 0x3146, 0x3147, 0x3148, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};

struct Pair {
    char32_t first;
    char32_t second;
    char32_t joined;
};

constexpr Pair kCompoundVowels[] = {
    {0x3157, 0x314F, 0x3158}, // ㅗ ㅏ ㅘ
    {0x3157, 0x3150, 0x3159}, // ㅗ ㅐ ㅙ
    {0x3157, 0x3163, 0x315A}, // ㅗ ㅣ ㅚ
    {0x315C, 0x3153, 0x315D}, // ㅜ ㅓ ㅝ
    {0x315C, 0x3154, 0x315E}, // ㅜ ㅔ ㅞ
    {0x315C, 0x3163, 0x315F}, // ㅜ ㅣ ㅟ
    {0x3161, 0x3163, 0x3162}, // ㅡ ㅣ ㅢ
};

constexpr Pair kCompoundFinals[] = {
    {0x3131, 0x3145, 0x3133}, // ㄱ ㅅ ㄳ
    {0x3134, 0x3148, 0x3135}, // ㄴ ㅈ ㄵ
    {0x3134, 0x314E, 0x3136}, // ㄴ ㅎ ㄶ
    {0x3139, 0x3131, 0x313A}, // ㄹ ㄱ ㄺ
    {0x3139, 0x3141, 0x313B}, // ㄹ ㅁ ㄻ
    {0x3139, 0x3142, 0x313C}, // ㄹ ㅂ ㄼ
    {0x3139, 0x3145, 0x313D}, // ㄹ ㅅ ㄽ
    {0x3139, 0x314C, 0x313E}, // ㄹ ㅌ ㄾ
    {0x3139, 0x314D, 0x313F}, // ㄹ ㅍ ㄿ
    {0x3139, 0x314E, 0x3140}, // ㄹ ㅎ ㅀ
    {0x3142, 0x3145, 0x3144}, // ㅂ ㅅ ㅄ
};

// The two-set layout: a..z, then the shifted keys that differ.
constexpr std::array<char32_t, 26> kLetterJamo = {
    0x3141, 0x3160, 0x314A, 0x3147, 0x3137, 0x3139, 0x314E, 0x3157, 0x3151, 0x3153, 0x314F, 0x3163, 0x3161,
    0x315C, 0x3150, 0x3154, 0x3142, 0x3131, 0x3134, 0x3145, 0x3155, 0x314D, 0x3148, 0x314C, 0x315B, 0x314B,
};

char32_t shiftedJamo(char key)
{
    switch (key) {
    case 'Q':
        return 0x3143; // ㅃ
    case 'W':
        return 0x3149; // ㅉ
    case 'E':
        return 0x3138; // ㄸ
    case 'R':
        return 0x3132; // ㄲ
    case 'T':
        return 0x3146; // ㅆ
    case 'O':
        return 0x3152; // ㅒ
    case 'P':
        return 0x3156; // ㅖ
    default:
        return 0;
    }
}

bool isVowel(char32_t jamo)
{
    return jamo >= kFirstVowel && jamo <= kLastVowel;
}

template <size_t N>
int indexIn(const std::array<char32_t, N>& table, char32_t jamo)
{
    const auto it = std::find(table.begin(), table.end(), jamo);
    return it == table.end() ? -1 : static_cast<int>(std::distance(table.begin(), it));
}

template <size_t N>
char32_t joined(const Pair (&pairs)[N], char32_t first, char32_t second)
{
    for (const Pair& pair : pairs)
        if (pair.first == first && pair.second == second)
            return pair.joined;
    return 0;
}

} // namespace

char32_t HangulComposer::jamoForKey(char key)
{
    if (const char32_t shifted = shiftedJamo(key))
        return shifted;
    if (key >= 'A' && key <= 'Z')
        key = static_cast<char>(key - 'A' + 'a');
    if (key >= 'a' && key <= 'z')
        return kLetterJamo[static_cast<size_t>(key - 'a')];
    return 0;
}

std::string HangulComposer::type(char key)
{
    if (const char32_t jamo = jamoForKey(key))
        return typeJamo(jamo);
    std::string out = flush();
    out += key;
    return out;
}

std::string HangulComposer::typeJamo(char32_t jamo)
{
    std::vector<char32_t> next = m_jamo;
    next.push_back(jamo);
    Syllable syllable;
    if (build(next, syllable)) {
        m_jamo = std::move(next);
        return {};
    }
    // A vowel after a final takes the final's last consonant as its initial:
    // 각 + ㅏ is 가가, 닭 + ㅣ is 달기.
    if (isVowel(jamo) && m_jamo.size() >= 2 && !isVowel(m_jamo.back()) && build(m_jamo, syllable) && syllable.final) {
        const char32_t moved = m_jamo.back();
        m_jamo.pop_back();
        std::string done = flush();
        m_jamo = {moved, jamo};
        return done;
    }
    std::string done = flush();
    m_jamo = {jamo};
    return done;
}

bool HangulComposer::backspace()
{
    if (m_jamo.empty())
        return false;
    m_jamo.pop_back();
    return true;
}

std::string HangulComposer::flush()
{
    std::string out = composition();
    m_jamo.clear();
    return out;
}

std::string HangulComposer::composition() const
{
    Syllable syllable;
    if (m_jamo.empty() || !build(m_jamo, syllable))
        return {};
    return render(syllable);
}

bool HangulComposer::build(const std::vector<char32_t>& jamo, Syllable& out)
{
    out = {};
    size_t i = 0;
    const size_t n = jamo.size();
    if (i < n && !isVowel(jamo[i]))
        out.initial = jamo[i++];
    if (i < n) {
        if (!isVowel(jamo[i]))
            return false; // two consonants never share an initial
        out.medial = jamo[i++];
        if (i < n && isVowel(jamo[i])) {
            out.medial = joined(kCompoundVowels, out.medial, jamo[i++]);
            if (!out.medial)
                return false;
        }
    }
    if (i < n) {
        // A final needs a whole syllable before it, and ㄸ ㅃ ㅉ are never finals.
        if (!out.initial || !out.medial || isVowel(jamo[i]) || indexIn(kFinals, jamo[i]) < 0)
            return false;
        out.final = jamo[i++];
        if (i < n) {
            out.final = isVowel(jamo[i]) ? 0 : joined(kCompoundFinals, out.final, jamo[i]);
            if (!out.final)
                return false;
            ++i;
        }
    }
    return i == n;
}

std::string HangulComposer::render(const Syllable& syllable)
{
    std::string out;
    if (syllable.initial && syllable.medial) {
        const int initial = indexIn(kInitials, syllable.initial);
        const int medial = static_cast<int>(syllable.medial - kFirstVowel);
        const int final = syllable.final ? indexIn(kFinals, syllable.final) + 1 : 0;
        engine::appendUtf8(
            out, kFirstSyllable + static_cast<char32_t>((initial * kMedialCount + medial) * kFinalCount + final));
    } else {
        engine::appendUtf8(out, syllable.initial ? syllable.initial : syllable.medial);
    }
    return out;
}

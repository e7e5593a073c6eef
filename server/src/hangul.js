// Hangul helpers for the question catalogue.

const SYLLABLE_FIRST = 0xac00;
const SYLLABLE_LAST = 0xd7a3;
const SYLLABLES_PER_INITIAL = 21 * 28; // medial vowels x final consonants (with none)

// The 19 initial consonants in syllable order, as compatibility jamo.
const INITIALS = 'ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ';

export function isHangulSyllable(ch) {
  const code = ch.codePointAt(0);
  return code >= SYLLABLE_FIRST && code <= SYLLABLE_LAST;
}

/** The clue of an answer: each Hangul syllable becomes its initial consonant; anything else stays. */
export function initialConsonants(text) {
  let clue = '';
  for (const ch of text) {
    clue += isHangulSyllable(ch)
      ? INITIALS[Math.floor((ch.codePointAt(0) - SYLLABLE_FIRST) / SYLLABLES_PER_INITIAL)]
      : ch;
  }
  return clue;
}

/** The characters of a text (code points, so a syllable outside the BMP stays whole). */
export function characters(text) {
  return Array.from(text);
}

// The nickname rules, checked again here because the client's checks can be
// skipped by anyone who posts the form by hand. The forbidden words are the
// client's own list, read from the one file both use; the server adds what a
// hand-made form could slip past the phone's keyboard: other spellings of the
// same text (it keeps the NFC form) and characters nobody can see.
import fs from 'node:fs';

export const MAX_NICKNAME_CHARACTERS = 7;

export const FORBIDDEN_WORDS_FILE = new URL('../../Classes/start/nickname_forbidden_words.txt', import.meta.url);

/** The forbidden words in their order: one a line, UTF-8, kept byte for byte (some begin with a space). */
export function loadForbiddenWords(file = FORBIDDEN_WORDS_FILE) {
  const text = fs.readFileSync(file, 'utf8');
  if (!text.endsWith('\n')) throw new Error('nickname forbidden words: the last entry must end with a newline');
  const words = text.slice(0, -1).split('\n');
  // An empty entry would refuse every name.
  if (words.some((w) => w === '' || w.includes('\r'))) {
    throw new Error('nickname forbidden words: empty entries and carriage returns are not allowed');
  }
  return words;
}

const FORBIDDEN_WORDS = loadForbiddenWords();

// Controls, format characters (zero-width, direction overrides, the
// byte-order mark), private use, unassigned code points and noncharacters,
// every kind of space and separator, and the characters that draw nothing
// (the Hangul fillers among them), plus the braille blank.
const INVISIBLE = /[\p{Cc}\p{Cf}\p{Co}\p{Cn}\p{Z}\p{Default_Ignorable_Code_Point}\u2800]/u;

/** The forbidden word the name contains, first in list order, or null. Case-sensitive, as the client. */
export function forbiddenWordIn(nickname, words = FORBIDDEN_WORDS) {
  return words.find((word) => nickname.includes(word)) ?? null;
}

/**
 * → { nickname, problem }: the name in NFC, and null when it is acceptable,
 * else the reason. The checks run on the NFC form, so a name spelt with
 * decomposed jamo is the same name as the one typed on a phone.
 */
export function checkNickname(raw) {
  const nickname = raw.normalize('NFC');
  const problem = nicknameProblem(nickname);
  return { nickname, problem };
}

/** → null when the (already normalised) nickname is acceptable, else the reason. */
export function nicknameProblem(nickname) {
  if (nickname === '') return 'nickname is empty';
  const chars = Array.from(nickname);
  if (chars.length > MAX_NICKNAME_CHARACTERS) return `nickname is longer than ${MAX_NICKNAME_CHARACTERS} characters`;
  // The client tests forbidden words first, so that " 갈보" is refused as a word.
  if (forbiddenWordIn(nickname) !== null) return 'nickname contains a forbidden word';
  // ASCII letters and digits, or any non-ASCII character (Hangul and the like):
  // no blanks, no punctuation, no control characters.
  if (!chars.every((ch) => /^[A-Za-z0-9]$/.test(ch) || ch.codePointAt(0) > 0x7f)) {
    return 'nickname may hold only letters, digits and non-ASCII characters';
  }
  if (INVISIBLE.test(nickname)) return 'nickname holds an invisible or control character';
  return null;
}

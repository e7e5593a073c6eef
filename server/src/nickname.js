// The nickname rules, checked again here because the client's checks can be
// skipped by anyone who posts the form by hand.

export const MAX_NICKNAME_CHARACTERS = 7;

/** → null when the nickname is acceptable, else the reason. */
export function nicknameProblem(nickname) {
  if (nickname === '') return 'nickname is empty';
  const chars = Array.from(nickname);
  if (chars.length > MAX_NICKNAME_CHARACTERS) return `nickname is longer than ${MAX_NICKNAME_CHARACTERS} characters`;
  // ASCII letters and digits, or any non-ASCII character (Hangul and the like):
  // no blanks, no punctuation, no control characters.
  if (!chars.every((ch) => /^[A-Za-z0-9]$/.test(ch) || ch.codePointAt(0) > 0x7f)) {
    return 'nickname may hold only letters, digits and non-ASCII characters';
  }
  return null;
}

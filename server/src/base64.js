// Strict Base64 for request values. The client encodes with the standard
// alphabet, "=" padding and no line breaks; anything else is refused rather
// than guessed at, so a damaged value never lands on the wrong member.

const CANONICAL = /^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;
const utf8 = new TextDecoder('utf-8', { fatal: true });

/** The decoded bytes, or null when text is not canonical Base64. */
export function decodeBase64Bytes(text) {
  if (typeof text !== 'string' || !CANONICAL.test(text)) return null;
  const bytes = Buffer.from(text, 'base64');
  // Unused low bits in the last character ("YQ==" vs "YR==") make a second
  // spelling of the same bytes: only the one the encoder writes is accepted.
  return bytes.toString('base64') === text ? bytes : null;
}

/** The decoded UTF-8 text, or null when it is not canonical Base64 of UTF-8 without NUL. */
export function decodeBase64Text(text) {
  const bytes = decodeBase64Bytes(text);
  if (bytes === null) return null;
  try {
    const decoded = utf8.decode(bytes);
    return decoded.includes('\0') ? null : decoded;
  } catch {
    return null;
  }
}

export function encodeBase64Text(text) {
  return Buffer.from(text, 'utf8').toString('base64');
}

// The client's form bodies, exactly as it sends them: fields joined with "&",
// each name and value split at the first "=", values never percent-encoded.
// So nothing here decodes "%xx" or turns "+" into a space: a Base64 value keeps
// its "+", "/" and "=", and a nickname arrives as its raw UTF-8 bytes.

const utf8 = new TextDecoder('utf-8', { fatal: true });

/**
 * → { ok: true, fields: Map } or { ok: false, error }.
 * An empty body is a form with no fields. A field without "=", an empty
 * name, a repeated name or bytes that are not UTF-8 make the body malformed.
 */
export function parseForm(body) {
  let text;
  try {
    text = utf8.decode(body);
  } catch {
    return { ok: false, error: 'body is not UTF-8' };
  }
  const fields = new Map();
  if (text === '') return { ok: true, fields };
  for (const part of text.split('&')) {
    const eq = part.indexOf('=');
    if (eq <= 0) return { ok: false, error: `malformed field "${part.slice(0, 40)}"` };
    const name = part.slice(0, eq);
    if (fields.has(name)) return { ok: false, error: `field "${name}" appears twice` };
    fields.set(name, part.slice(eq + 1));
  }
  return { ok: true, fields };
}

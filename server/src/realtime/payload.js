// Reading what clients send. Every payload is outside input: anything that is not what the event
// expects reads as null and the event is dropped, without touching anybody else's state.

// Clients send one string argument holding JSON. A plain object argument (a test peer or a future
// client) is taken as it is.
export function parseObject(arg) {
  let value = arg;
  if (typeof arg === 'string') {
    try {
      value = JSON.parse(arg);
    } catch {
      return null;
    }
  }
  if (value === null || typeof value !== 'object') return null;
  const prototype = Object.getPrototypeOf(value);
  return prototype === Object.prototype || prototype === null ? value : null;
}

export function readText(object, key) {
  const value = object?.[key];
  return typeof value === 'string' && value.length > 0 ? value : null;
}

export function readInt(object, key) {
  const value = object?.[key];
  return Number.isSafeInteger(value) ? value : null;
}

// Chat text: the client limits what can be typed; the server only refuses empty text and cuts
// overlong text so that one message cannot flood everybody's screen. Cutting works on code points
// so that a Hangul syllable or an emoji is never split in half.
export function chatText(value, maxLength) {
  if (typeof value !== 'string' || value.length === 0) return null;
  // A text of no more UTF-16 units than the limit has no more code points either.
  if (value.length <= maxLength) return value;
  const points = Array.from(value);
  return points.length > maxLength ? points.slice(0, maxLength).join('') : value;
}

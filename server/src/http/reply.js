// JSON replies. Every answer of the game server, errors included, is a JSON
// object with an integer "result", so the client never meets an HTML page.

export class Refusal extends Error {
  /** A request the server turns down with a result code (and, for developers, a message). */
  constructor(result, message, extra = {}) {
    super(message);
    this.result = result;
    this.extra = extra;
  }
}

export function sendJson(res, status, body) {
  const text = JSON.stringify(body);
  res.writeHead(status, {
    'Content-Type': 'application/json; charset=utf-8',
    'Content-Length': Buffer.byteLength(text),
    'Cache-Control': 'no-store',
  });
  res.end(text);
}

export function sendPng(res, bytes) {
  res.writeHead(200, {
    'Content-Type': 'image/png',
    'Content-Length': bytes.length,
    'Cache-Control': 'public, max-age=3600',
  });
  res.end(bytes);
}

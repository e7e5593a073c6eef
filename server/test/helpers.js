// Test helpers: a dev stack in this process on free loopback ports with a
// temporary data directory, and a client that posts raw bodies the way the
// game does (no encoding of any kind).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { loadSettings, mergeSettings } from '../src/settings.js';
import { startStack } from '../src/stack.js';

export const b64 = (text) => Buffer.from(text, 'utf8').toString('base64');

export function tempDir(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'bl-server-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

/** A running game server for one test (the realtime module is left out). */
export async function startTestStack(t, { settings = {}, dataDir = tempDir(t), ...options } = {}) {
  const stack = await startStack({
    host: '127.0.0.1',
    httpPort: 0,
    realtimeAPort: 0,
    realtimeBPort: 0,
    dataDir,
    settings: mergeSettings(loadSettings(), settings),
    realtime: false,
    quiet: true,
    ...options,
  });
  t.after(() => stack.close());
  const url = (p) => `${stack.baseUrl}${p}`;

  /** POSTs body byte for byte; → { status, type, json } */
  async function post(p, body = '') {
    const res = await fetch(url(p), {
      method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded; charset=utf-8' },
      body: typeof body === 'string' ? Buffer.from(body, 'utf8') : body,
    });
    const text = await res.text();
    return { status: res.status, type: res.headers.get('content-type'), json: JSON.parse(text) };
  }

  /** A member made through MemberInfo.jsp; → its Base64 id. */
  async function newMember(id = `member-${Math.random().toString(36).slice(2)}`) {
    const encoded = b64(id);
    const reply = await post('Bright/Leaf/MemberInfo.jsp', `MemberID=${encoded}`);
    if (reply.json.result !== 1) throw new Error(`MemberInfo failed: ${JSON.stringify(reply.json)}`);
    return { id, encoded };
  }

  return { stack, url, post, newMember, dataDir };
}

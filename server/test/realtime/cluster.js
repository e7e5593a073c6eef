// Fixtures for realtime servers that share one Redis: a redis-server of the test's own on a free
// loopback port, dev stacks started as processes on one data directory, members registered
// through the game server, and the answers of the questions a match announces.

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createClient } from 'redis';
import { startProcess } from '../testProcess.js';
import { TestPlayer, FAST } from './harness.js';

const ENTRY = fileURLToPath(new URL('../../src/index.js', import.meta.url));
const FREE_PORTS = ['--http-port', '0', '--realtime-a-port', '0', '--realtime-b-port', '0'];
const LISTENING = /^listening http=(\d+) realtime-a=(\d+) realtime-b=(\d+)$/;
const START_MS = 30000;

// What a test started here is stopped in the reverse order: the servers before their Redis.
const stacks = new WeakMap();
function lastInFirstOut(t) {
  let stack = stacks.get(t);
  if (!stack) {
    stacks.set(t, (stack = []));
    t.after(async () => {
      while (stack.length > 0) await stack.pop()();
    });
  }
  return { after: (fn) => stack.push(fn) };
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.once('error', reject);
  });
}

// A missing redis-server fails the test with what to do, rather than skipping it.
export async function startRedis(t) {
  const probe = spawnSync('redis-server', ['--version'], { encoding: 'utf8' });
  if (probe.error || probe.status !== 0) {
    throw new Error('redis-server is needed by these tests and was not found on PATH: run scripts/setup.sh (it installs the redis-server package)');
  }
  const port = await freePort();
  const redis = startProcess(lastInFirstOut(t), 'redis-server', ['--port', String(port), '--bind', '127.0.0.1', '--save', '', '--appendonly', 'no']);
  await redis.waitForLine(/Ready to accept connections/, START_MS);
  const url = `redis://127.0.0.1:${port}`;
  const client = createClient({ url });
  client.on('error', () => {}); // the server goes first when the test ends
  await client.connect();
  lastInFirstOut(t).after(() => client.disconnect().catch(() => {}));
  return { url, client, process: redis };
}

export function writeSettings(dir, realtime, more = {}) {
  const file = path.join(dir, 'settings.json');
  fs.writeFileSync(file, JSON.stringify({ realtime: { ...FAST, ...realtime }, ...more }));
  return file;
}

/**
 * A dev stack process (the Redis URL on the command line, or else in the settings file);
 * → { ports, run (see testProcess.js), pid, address(which) } once it listens.
 */
export async function startServer(t, { dataDir, redisUrl, settingsFile, workers }) {
  const args = [ENTRY, ...FREE_PORTS, '--data-dir', dataDir, '--settings', settingsFile];
  if (redisUrl) args.push('--redis-url', redisUrl);
  if (workers) args.push('--realtime-workers', String(workers));
  const run = startProcess(lastInFirstOut(t), process.execPath, args);
  const m = await run.waitForLine(LISTENING, START_MS);
  const ports = { http: Number(m[1]), realtimeA: Number(m[2]), realtimeB: Number(m[3]) };
  return {
    ports,
    run,
    pid: run.child.pid,
    address: (which = 'A') => `http://127.0.0.1:${which === 'A' ? ports.realtimeA : ports.realtimeB}`,
  };
}

const b64 = (text) => Buffer.from(text, 'utf8').toString('base64');

export async function post(server, p, body = '') {
  const res = await fetch(`http://127.0.0.1:${server.ports.http}/${p}`, { method: 'POST', body });
  return res.json();
}

/** Registers members "id-<nickname>" through the game server. */
export async function register(server, nicknames) {
  for (const n of nicknames) {
    const member = `MemberID=${b64(`id-${n}`)}`;
    await post(server, 'Bright/Leaf/MemberInfo.jsp', member);
    const reply = await post(server, 'Bright/Leaf/UpdateNickName.jsp', `${member}&NickName=${n}`);
    if (reply.result !== 1) throw new Error(`registering ${n}: ${JSON.stringify(reply)}`);
  }
}

export async function scoreOf(server, nickname) {
  return (await post(server, 'Bright/Leaf/MemberInfo.jsp', `MemberID=${b64(`id-${nickname}`)}`)).Score;
}

/** → announcement ("md" or "N") → the answer of the question it puts up. */
export async function answerBook(server) {
  const { ListArray } = await post(server, 'Multi/Bright/Leaf/QList.jsp');
  return (announcement) => ListArray[announcement.q1].AnswerList[announcement.q2];
}

export async function connect(t, url, nickname, { transports = ['websocket'] } = {}) {
  const player = await TestPlayer.connect(url, nickname, transports);
  t.after(() => player.close());
  return player;
}

// Resolves with the reason once the player's connection is gone.
export function closed(player, timeoutMs = 10000) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${player.nickname}: still connected after ${timeoutMs} ms`)), timeoutMs);
    player.socket.once('disconnect', (reason) => {
      clearTimeout(timer);
      resolve(reason);
    });
  });
}

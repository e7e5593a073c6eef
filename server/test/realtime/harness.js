// Test fixtures for the realtime server: an in-memory stand-in for the game server's services,
// the two realtime addresses on free loopback ports, and socket.io-client players that send
// payloads the way the game's client does (one string argument holding compact JSON).

import crypto from 'node:crypto';
import http from 'node:http';
import { io as connectSocket } from 'socket.io-client';
import { attachRealtime } from '../../src/realtime/index.js';
import { attachSharedRealtime } from '../../src/realtime/sharedServer.js';

// With a Redis URL here, every server of these tests keeps its state in that Redis, each under
// keys of its own (test/realtime-on-redis.test.js runs the realtime tests so).
const SHARED_REDIS_URL = process.env.BRIGHTLEAF_TEST_REDIS_URL ?? '';

export const encodeId = (id) => Buffer.from(id, 'utf8').toString('base64');

// Six stages of five questions; every answer is distinct so a test can tell questions apart.
export function smallCatalogue() {
  const syllables = '가나다라마바사아자차카타파하거너더러머버서어저처커터퍼허고노도로모보소오조초'.split('');
  const records = [];
  for (let stage = 1; stage <= 6; stage++) {
    for (let index = 0; index < 5; index++) {
      const n = (stage - 1) * 5 + index;
      const answer = syllables[n] + syllables[(n + 7) % syllables.length];
      records.push({
        stage,
        index,
        topic: `주제${stage}`,
        answer,
        hint: '힌트',
        clue: '',
        tiles: Array.from({ length: 16 }, (_, i) => syllables[(n + i) % syllables.length]),
      });
    }
  }
  return records;
}

export function memoryServices(members, catalogue = smallCatalogue()) {
  const byId = new Map(members.map((m) => [m.memberId, { coin: 100, score: 0, curStage: 1, ...m }]));
  const calls = { addScore: [], spendCoins: [] };
  const copy = (m) => (m ? { ...m } : null);
  return {
    calls,
    member: (id) => copy(byId.get(id)),
    catalogue,
    members: {
      findById: (id) => copy(byId.get(id)),
      findByNickname: (n) => copy([...byId.values()].find((m) => m.nickname === n)),
      spendCoins(id, amount) {
        calls.spendCoins.push([id, amount]);
        const m = byId.get(id);
        if (!m) return { ok: false, reason: 'unknown' };
        if (m.coin < amount) return { ok: false, reason: 'short' };
        m.coin -= amount;
        return { ok: true, coin: m.coin };
      },
      addScore(id, delta) {
        calls.addScore.push([id, delta]);
        const m = byId.get(id);
        if (!m) return null;
        m.score += delta;
        return m.score;
      },
      addScores(changes) {
        for (const [id, delta] of changes) this.addScore(id, delta);
      },
    },
    decodeMemberId(text) {
      if (typeof text !== 'string' || !/^[A-Za-z0-9+/]+={0,2}$/.test(text)) return null;
      const id = Buffer.from(text, 'base64').toString('utf8');
      return id.length > 0 ? id : null;
    },
  };
}

// The members most tests use: memberId "id-<nickname>".
export function membersNamed(nicknames, extra = {}) {
  return nicknames.map((nickname, i) => ({ memberId: `id-${nickname}`, nickname, score: 10 * (i + 1), ...extra }));
}

function listen(server) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(`http://127.0.0.1:${server.address().port}`));
  });
}

// Short timings by default; a test passes what it needs on top.
export const FAST = Object.freeze({
  matchWaitSeconds: 0.1,
  invitationTimeoutSeconds: 5,
  clientCountdownSeconds: 0,
  clientRevealSeconds: 0,
  // sync() is a chat line; the chat rate limit has its own test.
  chatBurstLines: 1e6,
});

export async function startRealtime({ services, settings = {}, log } = {}) {
  const servers = [http.createServer(), http.createServer()];
  const lines = [];
  const options = { servers, services, settings: { ...FAST, ...settings }, log: log ?? ((line) => lines.push(line)) };
  const realtime = SHARED_REDIS_URL
    ? await attachSharedRealtime({ ...options, redisUrl: SHARED_REDIS_URL, keyPrefix: `test-${crypto.randomUUID()}:` })
    : attachRealtime(options);
  const [urlA, urlB] = [await listen(servers[0]), await listen(servers[1])];
  const clients = [];
  return {
    urlA,
    urlB,
    lines,
    realtime,
    async player(nickname, { url = urlA, transports = ['websocket'], memberId } = {}) {
      const p = await TestPlayer.connect(url, nickname, transports, memberId);
      clients.push(p);
      return p;
    },
    async close() {
      for (const c of clients) c.close();
      await realtime.close();
      await Promise.all(servers.map((s) => new Promise((resolve) => s.close(() => resolve()))));
    },
  };
}

let syncSerial = 0;

// A client that records every event it receives, so that a test can wait for the next one of a
// name, or check that one never came.
export class TestPlayer {
  static connect(url, nickname, transports, memberId) {
    const socket = connectSocket(url, { transports, forceNew: true, reconnection: false });
    return new Promise((resolve, reject) => {
      socket.once('connect', () => resolve(new TestPlayer(socket, nickname, memberId)));
      socket.once('connect_error', reject);
    });
  }

  // The member id defaults to the one membersNamed gives the nickname.
  constructor(socket, nickname, memberId = `id-${nickname}`) {
    this.socket = socket;
    this.nickname = nickname;
    this.memberId = memberId;
    this.events = []; // [name, payload], oldest first; waitFor takes them out
    this.waiters = [];
    socket.onAny((name, payload) => {
      this.events.push([name, payload]);
      this.#wake();
    });
  }

  #wake() {
    for (const waiter of [...this.waiters]) {
      const at = this.events.findIndex(([name, payload]) => name === waiter.name && waiter.accept(payload));
      if (at < 0) continue;
      const [[, payload]] = this.events.splice(at, 1);
      this.waiters.splice(this.waiters.indexOf(waiter), 1);
      clearTimeout(waiter.timer);
      waiter.resolve(payload);
    }
  }

  // The first received (or next arriving) event of this name whose payload passes `accept`.
  waitFor(name, accept = () => true, timeoutMs = 5000) {
    return new Promise((resolve, reject) => {
      const waiter = { name, accept, resolve };
      waiter.timer = setTimeout(() => {
        this.waiters.splice(this.waiters.indexOf(waiter), 1);
        reject(new Error(`${this.nickname}: no "${name}" within ${timeoutMs} ms; had ${JSON.stringify(this.events)}`));
      }, timeoutMs);
      this.waiters.push(waiter);
      this.#wake();
    });
  }

  // Every recorded event of this name, taken out of the record.
  take(name) {
    const taken = this.events.filter(([n]) => n === name).map(([, p]) => p);
    this.events = this.events.filter(([n]) => n !== name);
    return taken;
  }

  // Sends like the game: a JSON object as compact text with a newline, anything else as it is.
  send(name, payload = '') {
    this.socket.emit(name, typeof payload === 'string' ? payload : `${JSON.stringify(payload)}\n`);
  }

  async enter() {
    this.send('waitingRoom', { i: encodeId(this.memberId), n: this.nickname, s: 0 });
    return this.waitFor('wrJ', (p) => p.n === this.nickname);
  }

  // A round trip through the server: everything it sent this player before is recorded after it.
  async sync({ inMatch = false } = {}) {
    const mark = `~${++syncSerial}`;
    if (inMatch) this.send('gC', { m: mark });
    else this.send('wrM', mark);
    await this.waitFor(inMatch ? 'gC' : 'wrM', (line) => line === `${this.nickname} : ${mark}`);
  }

  close() {
    this.socket.disconnect();
  }
}

export async function enterAll(players) {
  for (const p of players) await p.enter();
}

// Starts random matching for each and returns every player's "md".
export async function matchAll(players) {
  for (const p of players) p.send('joinGameRoom', { n: p.nickname, s: 0 });
  return Promise.all(players.map((p) => p.waitFor('md')));
}

// The server's side of one connection: every call that hands bytes to the TCP socket's handle.
export function countWrites(tcp) {
  const counted = { calls: 0 };
  for (const method of ['_write', '_writev']) {
    const original = tcp[method];
    tcp[method] = function (...args) {
      counted.calls += 1;
      return original.apply(this, args);
    };
  }
  return counted;
}

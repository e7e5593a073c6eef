// One load generator process of realtimeLoad.mjs: it holds its share of the clients, plays them as
// it is told over the IPC channel, and reports what its clients received. Clients speak over a
// websocket, like the game: through the lean client of leanClient.mjs (the default), or through
// the official socket.io client, which costs the generator about three times as much per event.
//
// Latencies are measured on the one monotonic clock every process of the machine shares, so a
// chat line can carry its send time to recipients held by another generator.
//
// Messages from the parent:
//   { type: 'connect', urls, members: [{ nickname, memberId }], localAddress, client }
//                               client: 'lean' or 'official' → { type: 'connected', retried, firstFailure }
//   { type: 'enterLobby' }      every client enters the waiting room → { type: 'entered' }
//   { type: 'chat', periodMs, roomSize }  every client sends a chat line each period, at its own
//                               phase, to a room of roomSize; { type: 'chatStop' } → { type: 'stopped' }
//   { type: 'race', answerTable } every client enters, queues, races, and queues again when a match
//                               ends → { type: 'queued' } once every new client is queued
//   { type: 'windowStart', at } / { type: 'windowEnd', at }  the measured interval, on the shared
//                               clock → { type: 'marked' }
//   { type: 'report' }          → { type: 'report', ... } for the last window
//   { type: 'status' }          → { type: 'status', clients, inMatch, closedByServer } now
//   { type: 'shed', count }     disconnects its last `count` clients → { type: 'shed' }
//   { type: 'close' }           disconnects everybody and exits
import { performance } from 'node:perf_hooks';
import inspector from 'node:inspector';
import fsDbg from 'node:fs';
const dbg = new inspector.Session(); dbg.connect(); dbg.post('Profiler.enable');
import { io as connect } from 'socket.io-client';
import { connectLean } from './leanClient.mjs';
import { BUCKETS, bucketOf } from './latency.mjs';

// The machine's monotonic clock, which every process shares (what process.hrtime reads), in µs.
// performance.now() reads the same clock from this process's start and costs a fraction of a
// BigInt's division: it is taken for every delivery.
const clockOffset = () => Number(process.hrtime.bigint() / 1000n) - performance.now() * 1000;
clockOffset(); // the first reading of each clock is slow
const CLOCK_OFFSET_MICROS = clockOffset();
const nowMicros = () => CLOCK_OFFSET_MICROS + performance.now() * 1000;
const encodeId = (id) => Buffer.from(id, 'utf8').toString('base64');
const json = (value) => `${JSON.stringify(value)}\n`;
const between = (low, high) => low + Math.random() * (high - low);

// The game client's pauses around a question, as the server's defaults time its bots.
const COUNTDOWN_MS = 3000;
const REVEAL_MS = 1700;
const QUESTIONS_PER_MATCH = 20;
// How long a player takes to find the answer, or to try a wrong word.
const THINK_MS = [1500, 4000];
const WRONG_TRY_MS = [500, 3500];
const CONNECTS_AT_ONCE = 64;
const ENTRIES_AT_ONCE = 16;

const interval = {
  start: Infinity,
  end: Infinity,
  histogram: new Uint32Array(BUCKETS),
  sends: [], // [send time, deliveries owed] of every message sent since the window started
  received: 0, // of those, the ones that arrived
  deliveriesAtStart: 0,
  deliveriesAtEnd: 0,
  eluAtStart: null,
  utilisation: 0,
};
let deliveries = 0;
// Connections the server closed (ours are closed by close()): an entry they waited on is given up.
let closedByServer = 0;

function atTime(micros, task) {
  setTimeout(task, Math.max(0, (micros - nowMicros()) / 1000));
}

function inWindow(sentMicros) {
  return sentMicros >= interval.start && sentMicros < interval.end;
}

function recordLatency(sentMicros) {
  if (!inWindow(sentMicros)) return;
  interval.histogram[bucketOf((nowMicros() - sentMicros) / 1000)] += 1;
  interval.received += 1;
}

// What a message sent now owes; settled against the window once the window has ended, since the
// end is only known then.
function owe(sentMicros, count) {
  interval.sends.push([sentMicros, count]);
}

class Client {
  constructor(member, socket) {
    this.nickname = member.nickname;
    this.encodedId = encodeId(member.memberId);
    this.socket = socket;
    this.onEntered = null;
    this.timer = null;
    this.match = null; // { players, stage, q1, q2, rightSentAt }
    this.closing = false;
    socket.onAny((name, payload) => {
      deliveries += 1;
      this.receive(name, payload);
    });
  }

  closedByServer() {
    if (this.closing) return;
    this.closing = true;
    closedByServer += 1;
    this.stopChat();
    this.match = null;
    const entered = this.onEntered;
    this.onEntered = null;
    entered?.();
  }

  send(name, payload) {
    this.socket.emit(name, payload);
  }

  enter() {
    if (this.closing) return Promise.resolve();
    return new Promise((resolve) => {
      this.onEntered = resolve;
      this.send('waitingRoom', json({ i: this.encodedId, n: this.nickname, s: 0 }));
    });
  }

  receive(name, payload) {
    switch (name) {
      case 'wrJ':
        if (payload?.n === this.nickname && this.onEntered) {
          const entered = this.onEntered;
          this.onEntered = null;
          entered();
        }
        break;
      case 'wrM':
        recordLatency(sentTimeIn(payload));
        break;
      case 'md':
        this.matchFound(payload);
        break;
      case 'N':
        this.questionWon(payload);
        break;
      case 'gM':
        recordLatency(sentTimeIn(payload));
        break;
      case 'gL':
        this.playerLeft(payload?.n);
        break;
      case 'gE':
        this.matchOver();
        break;
      default:
        break;
    }
  }

  // The race: each question has one player, taking turns by the match's order, who finds the
  // answer; the others try a wrong word while they think. Wrong words are relayed to the whole
  // match; the winning word comes back to its sender as the question's "N".
  matchFound(found) {
    const players = [found.n1, found.n2, found.n3, found.n4].filter((n) => typeof n === 'string');
    this.match = { players, stage: 1, q1: found.q1, q2: found.q2, rightSentAt: null };
    this.question(COUNTDOWN_MS);
  }

  question(pauseMs) {
    const match = this.match;
    clearTimeout(this.timer);
    const finder = match.players[(match.stage - 1) % match.players.length];
    if (finder === this.nickname) {
      this.timer = setTimeout(() => this.sendAnswer(), pauseMs + between(...THINK_MS));
    } else {
      this.timer = setTimeout(() => this.sendWrongWord(), pauseMs + between(...WRONG_TRY_MS));
    }
  }

  // A player gone from the match (the search sheds clients when it steps down): the others go on
  // without it, and whoever finds the answer now takes their turn at once.
  playerLeft(nickname) {
    const match = this.match;
    if (!match || !match.players.includes(nickname)) return;
    match.players = match.players.filter((n) => n !== nickname);
    if (match.players.length > 0) this.question(0);
  }

  sendAnswer() {
    const match = this.match;
    const answer = match ? answers[match.q1]?.[match.q2] : undefined;
    if (answer === undefined) return;
    match.rightSentAt = nowMicros();
    owe(match.rightSentAt, 1);
    this.send('gM', json({ a: 1, s: match.stage, m: answer, i: this.encodedId, t: 0 }));
  }

  sendWrongWord() {
    const match = this.match;
    if (!match) return;
    const sent = nowMicros();
    owe(sent, match.players.length);
    this.send('gM', json({ a: 0, m: `w${sent}`, t: 0 }));
  }

  questionWon(announcement) {
    const match = this.match;
    if (!match) return;
    if (announcement.n === this.nickname && match.rightSentAt !== null) recordLatency(match.rightSentAt);
    match.rightSentAt = null;
    match.stage = announcement.s;
    match.q1 = announcement.q1;
    match.q2 = announcement.q2;
    if (match.stage > QUESTIONS_PER_MATCH) {
      this.send('eR', '');
      this.matchOver();
    } else {
      this.question(REVEAL_MS);
    }
  }

  // Back to the waiting room and the queue, so that the load stays the same however long it runs.
  matchOver() {
    clearTimeout(this.timer);
    this.match = null;
    this.queue();
  }

  async queue() {
    await this.enter();
    this.send('joinGameRoom', json({ n: this.nickname, s: 0 }));
  }

  startChat(periodMs) {
    const speak = () => {
      const sent = nowMicros();
      owe(sent, roomSize);
      this.send('wrM', `${sent}`);
    };
    this.timer = setTimeout(() => {
      speak();
      this.timer = setInterval(speak, periodMs);
    }, Math.random() * periodMs);
  }

  stopChat() {
    clearTimeout(this.timer);
    clearInterval(this.timer);
    this.timer = null;
  }

  close() {
    this.closing = true;
    this.stopChat();
    this.socket.disconnect();
  }
}

// "nickname : <send time>" from a chat line or a relayed word ("w<send time>").
function sentTimeIn(line) {
  if (typeof line !== 'string') return -1;
  const at = line.lastIndexOf(' : ');
  const text = line.slice(at + 3);
  const value = Number(text.startsWith('w') ? text.slice(1) : text);
  return Number.isFinite(value) ? value : -1;
}

// The official client's own time-out covers the websocket's opening, not the socket.io handshake
// after it: a connection that has not connected by CONNECT_LIMIT_MS fails, saying how far it got.
const CONNECT_LIMIT_MS = 30000;
function connectOfficial(url, member, localAddress) {
  const socket = connect(url, { transports: ['websocket'], forceNew: true, reconnection: false, timeout: CONNECT_LIMIT_MS, localAddress });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      const engine = socket.io.engine;
      socket.disconnect();
      reject(new Error(`connect to ${url}: not connected after ${CONNECT_LIMIT_MS / 1000} s (websocket ${engine?.readyState ?? 'none'})`));
    }, CONNECT_LIMIT_MS + 5000);
    socket.once('connect', () => {
      clearTimeout(timer);
      const client = new Client(member, socket);
      socket.on('disconnect', () => client.closedByServer());
      resolve(client);
    });
    socket.once('connect_error', (error) => {
      clearTimeout(timer);
      reject(new Error(`connect to ${url}: ${error.message}`));
    });
  });
}

async function connectOne(url, member, localAddress, kind) {
  if (kind === 'official') return connectOfficial(url, member, localAddress);
  const socket = await connectLean(url, { localAddress, timeoutMs: CONNECT_LIMIT_MS });
  const client = new Client(member, socket);
  socket.onClose = () => client.closedByServer();
  return client;
}

// Runs task over items, at most `limit` at a time.
async function inBatches(items, limit, task) {
  let next = 0;
  const lane = async () => {
    while (next < items.length) await task(items[next++]);
  };
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, lane));
}

const clients = [];
let answers = []; // answers[q1][q2], the client's numbering of the questions
let roomSize = 0; // how many hear each chat line

function report() {
  const sparse = [];
  interval.histogram.forEach((count, bucket) => {
    if (count > 0) sparse.push([bucket, count]);
  });
  return {
    type: 'report',
    histogram: sparse,
    expected: interval.sends.reduce((sum, [sent, count]) => (inWindow(sent) ? sum + count : sum), 0),
    received: interval.received,
    deliveries: interval.deliveriesAtEnd - interval.deliveriesAtStart,
    utilisation: interval.utilisation,
    inMatch: clients.filter((c) => c.match !== null).length,
    clients: clients.length,
    closedByServer,
    cpu: interval.cpu,
  };
}

const handlers = {
  // A connection that fails is tried once more; the reply says how many were, and why the first
  // of them failed, for the parent to show.
  async connect({ urls, members, localAddress, client = 'lean' }) {
    let k = 0;
    let retried = 0;
    let firstFailure = null;
    await inBatches(members, CONNECTS_AT_ONCE, async (member) => {
      const url = urls[k++ % urls.length];
      try {
        clients.push(await connectOne(url, member, localAddress, client));
      } catch (error) {
        retried += 1;
        firstFailure ??= error.message;
        clients.push(await connectOne(url, member, localAddress, client));
      }
    });
    return { type: 'connected', retried, firstFailure };
  },
  async enterLobby() {
    await inBatches(
      clients.filter((c) => !c.inLobby),
      ENTRIES_AT_ONCE,
      async (c) => {
        await c.enter();
        c.inLobby = true;
      },
    );
    return { type: 'entered' };
  },
  chat({ periodMs, roomSize: size }) {
    roomSize = size;
    for (const c of clients) c.startChat(periodMs);
    return null;
  },
  chatStop() {
    for (const c of clients) c.stopChat();
    return { type: 'stopped' };
  },
  async race({ answerTable }) {
    answers = answerTable;
    // Entries are spread out so that the waiting room stays small: players leave it for a match.
    await inBatches(
      clients.filter((c) => !c.racing),
      ENTRIES_AT_ONCE,
      async (c) => {
        c.racing = true;
        await c.queue();
      },
    );
    return { type: 'queued' };
  },
  // The parent gives the times, a moment ahead, so that every generator measures the same
  // interval from its beginning.
  windowStart({ at }) {
    interval.start = at;
    interval.end = Infinity;
    interval.histogram.fill(0);
    interval.received = 0;
    interval.sends = interval.sends.filter(([sent]) => sent >= at);
    atTime(at, () => {
      interval.deliveriesAtStart = deliveries;
      interval.eluAtStart = performance.eventLoopUtilization();
      interval.cpuAtStart = process.cpuUsage();
      if (process.env.GEN_PROF) dbg.post('Profiler.start');
    });
    return { type: 'marked' };
  },
  windowEnd({ at }) {
    interval.end = at;
    atTime(at, () => {
      interval.deliveriesAtEnd = deliveries;
      interval.utilisation = performance.eventLoopUtilization(interval.eluAtStart).utilization;
      interval.cpu = process.cpuUsage(interval.cpuAtStart);
      if (process.env.GEN_PROF) dbg.post('Profiler.stop', (e, { profile }) => fsDbg.writeFileSync(`${process.env.GEN_PROF}/${process.pid}.cpuprofile`, JSON.stringify(profile)));
    });
    return { type: 'marked' };
  },
  report,
  status() {
    return { type: 'status', clients: clients.length, inMatch: clients.filter((c) => c.match !== null).length, closedByServer };
  },
  shed({ count }) {
    for (const c of clients.splice(Math.max(0, clients.length - count))) c.close();
    return { type: 'shed' };
  },
  close() {
    for (const c of clients) c.close();
    setTimeout(() => process.exit(0), 100);
    return null;
  },
};

process.on('message', async (message) => {
  try {
    const answer = await handlers[message.type](message);
    if (answer) process.send(answer);
  } catch (error) {
    process.send({ type: 'error', message: error?.stack ?? String(error) });
  }
});
process.on('disconnect', () => process.exit(0));

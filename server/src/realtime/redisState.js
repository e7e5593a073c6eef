// The lobby and match state of realtime processes that share one Redis: what memoryState.js keeps
// for a server on its own, kept where every process sees it, with the same answers. Every step that two processes
// could race on is one Lua script (scripts.js); the keys are listed in the server's README.
//
//   player:<nickname>        hash sid, proc, memberId, score, match: who holds the nickname
//   procplayers:<process>    set of the nicknames held by connections on that process
//   lobby                    sorted set of nicknames, in order of entry (lobbyseq counts)
//   queue                    sorted set of nicknames, by the time they joined random matching
//   invfrom:<inviter>        "<token>\n<friend>"; invto:<friend> "<inviter>"
//   match:<id>               hash players (JSON: n, sid, m, s, b for a bot, p the process that holds
//                            the player's connection), questions (JSON), stage, friendly, owner
//   procmatches:<process>    set of the match ids whose timers that process runs
//   proc:<process>           the process's lease, kept alive by its heartbeat
//   procs                    set of every process that has joined; conns hash: process -> sockets

import crypto from 'node:crypto';
import { SCRIPTS } from './scripts.js';

const sha1 = (text) => crypto.createHash('sha1').update(text).digest('hex');
const SHAS = Object.fromEntries(Object.entries(SCRIPTS).map(([name, text]) => [name, sha1(text)]));

// A match's questions never change once it is formed, and match ids are never used twice, so each
// process keeps the ones it has read: a word then reads only the players and the stage. Only the
// most recent matches are kept.
const CACHED_QUESTIONS = 20000;
// A connection never moves to another process, so each process keeps where the sockets it has
// read of in a match are (see relay.js): the most recent ones.
const CACHED_PROCESSES = 100000;

// A cache of at most `limit` entries, the oldest dropped first; what it holds never changes, so a
// key already there keeps its value.
function remember(map, key, value, limit) {
  if (map.has(key)) return;
  map.set(key, value);
  if (map.size > limit) map.delete(map.keys().next().value);
}

export class RedisState {
  constructor(client, { prefix = 'brightleaf:' } = {}) {
    this.client = client;
    this.prefix = prefix;
    this.questionsOf = new Map(); // match id -> its questions, oldest first
    this.procOfSid = new Map(); // socket id -> the process that holds it, oldest first
  }

  // → the process that holds the socket, as the last match read with it said, or null.
  procOf(sid) {
    return this.procOfSid.get(sid) ?? null;
  }

  #parsePlayers(raw) {
    const list = JSON.parse(raw);
    if (!Array.isArray(list)) return [];
    for (const p of list) if (p.p) remember(this.procOfSid, p.sid, p.p, CACHED_PROCESSES);
    return list;
  }

  key(name) {
    return this.prefix + name;
  }

  async #run(name, ...args) {
    const options = { arguments: [this.prefix, ...args.map(String)] };
    try {
      return await this.client.evalSha(SHAS[name], options);
    } catch (error) {
      if (!String(error?.message).includes('NOSCRIPT')) throw error;
      return this.client.eval(SCRIPTS[name], options);
    }
  }

  // Processes: a lease that lapses when its process stops beating. → false when it had lapsed.
  async renewLease(proc, ttlMs) {
    const [previous] = await this.client
      .multi()
      .set(this.key(`proc:${proc}`), '1', { PX: ttlMs, GET: true })
      .sAdd(this.key('procs'), proc)
      .exec();
    return previous !== null;
  }

  // The lease given up, so that the others take over at once.
  async releaseLease(proc) {
    await this.client.del(this.key(`proc:${proc}`));
  }

  async processes() {
    return this.client.sMembers(this.key('procs'));
  }

  async isAlive(proc) {
    return (await this.client.exists(this.key(`proc:${proc}`))) === 1;
  }

  // → true for exactly one of the processes that ask to clean up after a lapsed one.
  async claimCleanup(proc, by) {
    return (await this.client.set(this.key(`cleanup:${proc}`), by, { NX: true, PX: 30000 })) === 'OK';
  }

  async forgetProcess(proc) {
    await this.client
      .multi()
      .sRem(this.key('procs'), proc)
      .hDel(this.key('conns'), proc)
      .del([this.key(`procplayers:${proc}`), this.key(`procmatches:${proc}`), this.key(`cleanup:${proc}`)])
      .exec();
  }

  async playersOf(proc) {
    return this.client.sMembers(this.key(`procplayers:${proc}`));
  }

  async matchesOf(proc) {
    return this.client.sMembers(this.key(`procmatches:${proc}`));
  }

  // Connections on every live process, each process's count as it last told it.
  async setConnectionCount(proc, count) {
    await this.client.hSet(this.key('conns'), proc, String(count));
  }

  async connectionCount() {
    const counts = await this.client.hVals(this.key('conns'));
    return counts.reduce((sum, c) => sum + Math.max(0, Number(c) || 0), 0);
  }

  // Nicknames and the players' records.
  async claimPlayer({ nickname, sid, proc, memberId, score }) {
    return (await this.#run('claimPlayer', nickname, sid, proc, memberId, score)) === 1;
  }

  // → the match id the player was in ('' for none), or null when it did not hold the nickname.
  async releasePlayer(nickname, sid) {
    const match = await this.#run('releasePlayer', nickname, sid);
    return typeof match === 'string' ? match : null;
  }

  async player(nickname) {
    const record = await this.client.hGetAll(this.key(`player:${nickname}`));
    return record.sid ? record : null;
  }

  async playerMatch(nickname, sid) {
    const [holder, match] = await this.client.hmGet(this.key(`player:${nickname}`), ['sid', 'match']);
    return holder === sid && match ? match : null;
  }

  async clearPlayerMatch(nickname, matchId) {
    await this.#run('clearPlayerMatch', nickname, matchId);
  }

  // The waiting room.
  async enterLobby(nickname, sid) {
    return Number(await this.#run('enterLobby', nickname, sid));
  }

  // → the count after, or null when the player was not in it.
  async leaveLobby(nickname) {
    const count = Number(await this.#run('leaveLobby', nickname));
    return count < 0 ? null : count;
  }

  async inLobby(nickname) {
    return (await this.client.zScore(this.key('lobby'), nickname)) !== null;
  }

  async lobbyCount() {
    return this.client.zCard(this.key('lobby'));
  }

  // Random matching.
  async enqueue(nickname) {
    return (await this.#run('enqueue', nickname)) === 1;
  }

  async dequeue(nickname) {
    return (await this.client.zRem(this.key('queue'), nickname)) === 1;
  }

  // → { form: [nicknames] } or { waitSeconds } or {}.
  async takeMatch({ matchWaitSeconds, botsEnabled, fillAfterSeconds, size }) {
    const [kind, ...rest] = await this.#run('takeMatch', matchWaitSeconds, botsEnabled ? 1 : 0, fillAfterSeconds, size);
    if (kind === 'form') return { form: rest };
    if (kind === 'wait') return { waitSeconds: Number(rest[0]) };
    return {};
  }

  // Invitations.
  async invite(inviter, friend, token) {
    return this.#run('invite', inviter, friend, token);
  }

  async accept(friend, inviter) {
    const [answer, other] = await this.#run('accept', friend, inviter);
    return { answer, other: other || null };
  }

  async decline(friend, inviter) {
    return (await this.#run('decline', friend, inviter)) === 1;
  }

  async expireInvitation(inviter, token) {
    return (await this.#run('expire', inviter, token)) === 1;
  }

  // → the inviter whose invitation to this player was declined by it, or null.
  async dropInvitations(nickname, { sentOnly = false } = {}) {
    return (await this.#run('dropInvitations', nickname, sentOnly ? 1 : 0)) || null;
  }

  // Matches.
  async nextMatchId() {
    return this.client.incr(this.key('matchseq'));
  }

  async createMatch({ id, players, questions, friendly, owner }) {
    remember(this.questionsOf, String(id), questions, CACHED_QUESTIONS);
    const held = players.map((p) => (this.procOfSid.has(p.sid) ? { ...p, p: this.procOfSid.get(p.sid) } : p));
    await this.client
      .multi()
      .hSet(this.key(`match:${id}`), {
        players: JSON.stringify(held),
        questions: JSON.stringify(questions),
        stage: '1',
        friendly: friendly ? '1' : '0',
        owner,
      })
      .sAdd(this.key(`procmatches:${owner}`), String(id))
      .exec();
  }

  async deleteMatch(id) {
    const owner = await this.client.hGet(this.key(`match:${id}`), 'owner');
    const step = this.client.multi().del(this.key(`match:${id}`));
    if (owner) step.sRem(this.key(`procmatches:${owner}`), String(id));
    await step.exec();
  }

  async joinMatch(nickname, id) {
    const r = await this.#run('joinMatch', nickname, id);
    if (!Array.isArray(r)) return null;
    if (r[3]) remember(this.procOfSid, r[0], r[3], CACHED_PROCESSES);
    return { sid: r[0], memberId: r[1], score: Number(r[2]) || 0 };
  }

  // → { players, stage, questions, owner } or null.
  async match(id) {
    const key = this.key(`match:${id}`);
    const cached = this.questionsOf.get(String(id));
    if (cached) {
      const [players, stage, owner] = await this.client.hmGet(key, ['players', 'stage', 'owner']);
      if (!players) return null;
      return { id: String(id), players: this.#parsePlayers(players), stage: Number(stage), questions: cached, owner };
    }
    const [players, stage, questions, owner] = await this.client.hmGet(key, ['players', 'stage', 'questions', 'owner']);
    if (!players) return null;
    const parsed = JSON.parse(questions);
    remember(this.questionsOf, String(id), parsed, CACHED_QUESTIONS);
    return { id: String(id), players: this.#parsePlayers(players), stage: Number(stage), questions: parsed, owner };
  }

  // → the match this connection's player is in, as match() gives it, or null: one step, for
  // every word of a race.
  async matchOfPlayer(nickname, sid) {
    const found = await this.#run('matchOfPlayer', nickname, sid);
    if (!Array.isArray(found)) return null;
    const [id, players, stage, owner] = found;
    const cached = this.questionsOf.get(id);
    if (!cached) return this.match(id);
    return { id, players: this.#parsePlayers(players), stage: Number(stage), questions: cached, owner };
  }

  // → { players, stage, humans } after the player left, or null when it was not in the match.
  async leaveMatch(id, nickname) {
    const r = await this.#run('leaveMatch', id, nickname);
    if (!Array.isArray(r)) return null;
    return { players: this.#parsePlayers(r[0]), stage: Number(r[1]), humans: Number(r[2]) };
  }

  // → the stage that follows, or 0 when the question was already won.
  async award(id, stage) {
    return Number(await this.#run('award', id, stage));
  }

  async takeOverMatch(id, from, to) {
    const key = this.key(`match:${id}`);
    if ((await this.client.hGet(key, 'owner')) !== from) return false;
    await this.client
      .multi()
      .hSet(key, 'owner', to)
      .sRem(this.key(`procmatches:${from}`), String(id))
      .sAdd(this.key(`procmatches:${to}`), String(id))
      .exec();
    return true;
  }
}

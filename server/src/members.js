// The member accounts. The server owns coins, score and progress: every change
// is one SQLite transaction, and a balance never goes below zero (the schema's
// CHECK is the last guard; the guarded UPDATEs refuse first).
//
// Amounts stay inside a 32-bit signed int because the client reads every
// number as one: a larger value would reach it as a missing key.

import { writeTransaction } from './db.js';

export const INT32_MAX = 2147483647;

function toMember(row) {
  if (!row) return null;
  return {
    memberId: row.member_id,
    nickname: row.nickname ?? '',
    coin: row.coin,
    score: row.score,
    curStage: row.cur_stage,
  };
}

function requirePositiveInt(value, what) {
  if (!Number.isSafeInteger(value) || value <= 0) {
    throw new TypeError(`${what} must be a positive integer, got ${value}`);
  }
}

export function createMemberStore(db, { startingCoins }) {
  const q = {
    byId: db.prepare('SELECT * FROM members WHERE member_id = ?'),
    byNickname: db.prepare('SELECT * FROM members WHERE nickname = ?'),
    insert: db.prepare('INSERT INTO members (member_id, coin) VALUES (?, ?) ON CONFLICT(member_id) DO NOTHING'),
    spend: db.prepare('UPDATE members SET coin = coin - ? WHERE member_id = ? AND coin >= ?'),
    credit: db.prepare('UPDATE members SET coin = coin + ? WHERE member_id = ? AND coin <= ?'),
    // One statement, so one implicit transaction: a won question costs one write, not a read and
    // a write inside BEGIN ... COMMIT.
    addScore: db.prepare(
      'UPDATE members SET score = MIN(?, MAX(0, score + ?)) WHERE member_id = ? RETURNING score',
    ),
    setNickname: db.prepare('UPDATE members SET nickname = ? WHERE member_id = ?'),
    setStage: db.prepare('UPDATE members SET cur_stage = ? WHERE member_id = ?'),
    log: db.prepare('INSERT INTO coin_log (member_id, delta, balance, reason) VALUES (?, ?, ?, ?)'),
  };

  const coinOf = (memberId) => q.byId.get(memberId).coin;

  function logCoins(memberId, delta, reason) {
    const balance = coinOf(memberId);
    q.log.run(memberId, delta, balance, reason);
    return balance;
  }

  const spendTx = writeTransaction(db, (memberId, amount, reason) => {
    if (!q.byId.get(memberId)) return { ok: false, reason: 'unknown' };
    if (q.spend.run(amount, memberId, amount).changes === 0) return { ok: false, reason: 'short' };
    return { ok: true, coin: logCoins(memberId, -amount, reason) };
  });

  const creditTx = writeTransaction(db, (memberId, amount, reason) => {
    if (!q.byId.get(memberId)) return { ok: false, reason: 'unknown' };
    if (q.credit.run(amount, memberId, INT32_MAX - amount).changes === 0) return { ok: false, reason: 'full' };
    return { ok: true, coin: logCoins(memberId, amount, reason) };
  });

  const addPointsTx = writeTransaction(db, (memberIds) => {
    for (const memberId of memberIds) q.addScore.get(INT32_MAX, 1, memberId);
  });

  const registerTx = writeTransaction(db, (memberId, nickname) => {
    const row = q.byId.get(memberId);
    if (!row) return { ok: false, reason: 'unknown' };
    if (row.nickname === nickname) return { ok: true, nickname };
    // A first registration is free; renaming goes through the paid change.
    if (row.nickname) return { ok: false, reason: 'registered' };
    if (q.byNickname.get(nickname)) return { ok: false, reason: 'taken' };
    q.setNickname.run(nickname, memberId);
    return { ok: true, nickname };
  });

  const changeTx = writeTransaction(db, (memberId, nickname, price) => {
    const row = q.byId.get(memberId);
    if (!row) return { ok: false, reason: 'unknown' };
    if (q.byNickname.get(nickname)) return { ok: false, reason: 'taken' };
    if (price > 0 && q.spend.run(price, memberId, price).changes === 0) return { ok: false, reason: 'short' };
    q.setNickname.run(nickname, memberId);
    const coin = price > 0 ? logCoins(memberId, -price, 'nickname change') : row.coin;
    return { ok: true, coin, nickname };
  });

  const advanceTx = writeTransaction(db, (memberId, lastStage) => {
    const row = q.byId.get(memberId);
    if (!row) return { ok: false, reason: 'unknown' };
    // A catalogue made shorter later never takes progress away.
    const curStage = Math.max(row.cur_stage, Math.min(row.cur_stage + 1, lastStage + 1));
    if (curStage !== row.cur_stage) q.setStage.run(curStage, memberId);
    return { ok: true, curStage };
  });

  return {
    findById: (memberId) => toMember(q.byId.get(memberId)),

    findByNickname: (nickname) => (nickname ? toMember(q.byNickname.get(nickname)) : null),

    /** The member with this id, created with the starting balance on first sight. */
    findOrCreate(memberId) {
      q.insert.run(memberId, startingCoins);
      return toMember(q.byId.get(memberId));
    },

    /** → { ok: true, coin } or { ok: false, reason: 'short' | 'unknown' } */
    spendCoins(memberId, amount, reason = 'spend') {
      requirePositiveInt(amount, 'amount');
      return spendTx(memberId, amount, reason);
    },

    /** → { ok: true, coin } or { ok: false, reason: 'full' | 'unknown' } */
    creditCoins(memberId, amount, reason = 'credit') {
      requirePositiveInt(amount, 'amount');
      return creditTx(memberId, amount, reason);
    },

    /** → the new score (kept within 0 .. INT32_MAX), or null for an unknown member */
    addScore(memberId, delta) {
      if (!Number.isSafeInteger(delta)) throw new TypeError(`delta must be an integer, got ${delta}`);
      return q.addScore.get(INT32_MAX, delta, memberId)?.score ?? null;
    },

    /** One point for each id (an id twice gets two), all in one transaction. */
    addPoints: (memberIds) => addPointsTx(memberIds),

    /** → { ok: true, nickname } or { ok: false, reason: 'unknown' | 'taken' | 'registered' } */
    registerNickname: (memberId, nickname) => registerTx(memberId, nickname),

    /** → { ok: true, coin, nickname } or { ok: false, reason: 'unknown' | 'taken' | 'short' } */
    changeNickname: (memberId, nickname, price) => changeTx(memberId, nickname, price),

    /** Raises the member's stage by one, up to one past lastStage. → { ok, curStage } */
    advanceStage: (memberId, lastStage) => advanceTx(memberId, lastStage),

    /** Runs fn inside one transaction with the other calls of this store. */
    transaction: (fn) => writeTransaction(db, fn)(),
  };
}

// Who has earned which house offer. An offer pays once per member and app: it
// is "checked" when the member passed the first-install check and "credited"
// once the coins were paid, in the same transaction as the credit.
import { writeTransaction } from './db.js';
import { INT32_MAX } from './members.js';

export function createOfferClaims(db) {
  const q = {
    state: db.prepare('SELECT state FROM offer_claims WHERE member_id = ? AND member_table = ?'),
    all: db.prepare('SELECT member_table, state FROM offer_claims WHERE member_id = ?'),
    check: db.prepare(`INSERT INTO offer_claims (member_id, member_table, state) VALUES (?, ?, 'checked')
                       ON CONFLICT(member_id, member_table) DO NOTHING`),
    credited: db.prepare(`UPDATE offer_claims SET state = 'credited', updated_at = datetime('now')
                          WHERE member_id = ? AND member_table = ? AND state = 'checked'`),
    addCoins: db.prepare('UPDATE members SET coin = coin + ? WHERE member_id = ? AND coin <= ?'),
    coin: db.prepare('SELECT coin FROM members WHERE member_id = ?'),
    log: db.prepare('INSERT INTO coin_log (member_id, delta, balance, reason) VALUES (?, ?, ?, ?)'),
  };

  const creditTx = writeTransaction(db, (memberId, memberTable, coins) => {
    const state = q.state.get(memberId, memberTable)?.state;
    if (state === 'credited') return { ok: false, reason: 'credited' };
    if (state !== 'checked') return { ok: false, reason: 'unchecked' };
    if (coins > 0 && q.addCoins.run(coins, memberId, INT32_MAX - coins).changes === 0) return { ok: false, reason: 'full' };
    q.credited.run(memberId, memberTable);
    const coin = q.coin.get(memberId).coin;
    if (coins > 0) q.log.run(memberId, coins, coin, `house offer ${memberTable}`);
    return { ok: true, coin };
  });

  return {
    /** → undefined, 'checked' or 'credited' */
    stateOf: (memberId, memberTable) => q.state.get(memberId, memberTable)?.state,

    /** → Map of member table to state, for one member */
    statesOf: (memberId) => new Map(q.all.all(memberId).map((r) => [r.member_table, r.state])),

    /** Marks the first-install check as passed; a credited offer stays credited. */
    markChecked: (memberId, memberTable) => {
      q.check.run(memberId, memberTable);
    },

    /** → { ok: true, coin } or { ok: false, reason: 'credited' | 'unchecked' | 'full' } */
    credit: (memberId, memberTable, coins) => creditTx(memberId, memberTable, coins),
  };
}

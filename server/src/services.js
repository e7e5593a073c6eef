// What the realtime server may use of the game server's data. It is the only
// way the realtime module reaches members and questions, so both servers agree
// on balances and on the question numbers they exchange with the client.
//
//   services.catalogue        the question records, in the exact order of the
//                             client's question list (stage 1 questions 0..4,
//                             stage 2 questions 0..4, ...); each is frozen:
//                             { stage, index /* 0..4 */, topic, answer, hint,
//                               clue, tiles /* 16 syllables */ }.
//                             A client's (record, question) pair is the stage
//                             item record and the question within it, i.e.
//                             catalogue[record * 5 + question].
//   services.members.findById(memberId)        → member or null
//   services.members.findByNickname(nickname)  → member or null
//       member = { memberId, nickname /* '' when none */, coin, score, curStage }
//   services.members.spendCoins(memberId, amount, reason? /* for the coin log */)
//       → { ok: true, coin } or { ok: false, reason: 'short' | 'unknown' };
//       one transaction, never below zero; amount must be a positive integer.
//   services.members.addScore(memberId, delta) → the new score (null when unknown)
//   services.members.addScores(Map memberId → delta)  several in one transaction
//   services.decodeMemberId(base64)            → the member id or null
//
// The realtime module must not keep its own copy of a balance: every coin
// change goes through spendCoins, whose reply carries the balance to report.

import { decodeBase64Text } from './base64.js';

export const MAX_MEMBER_ID_BYTES = 256;

/** The member id carried as Base64 in "MemberID", or null when it is unusable. */
export function decodeMemberId(base64) {
  const id = decodeBase64Text(base64);
  if (id === null || id.length === 0 || Buffer.byteLength(id) > MAX_MEMBER_ID_BYTES) return null;
  return id;
}

export function createServices({ catalogue, members }) {
  return Object.freeze({
    catalogue: catalogue.records,
    members: Object.freeze({
      findById: (memberId) => members.findById(memberId),
      findByNickname: (nickname) => members.findByNickname(nickname),
      spendCoins: (memberId, amount, reason = 'realtime') => members.spendCoins(memberId, amount, reason),
      addScore: (memberId, delta) => members.addScore(memberId, delta),
      addScores: (changes) => members.addScores(changes),
    }),
    decodeMemberId,
  });
}

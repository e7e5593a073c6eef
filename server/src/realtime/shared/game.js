// A formed match across processes: the rules of ../game.js and ../race.js, with the match a Redis
// hash that any process reads. Judging is one script (the first right word moves the stage on,
// so one question never has two winners), and so is leaving (so two players leaving at once
// still leave exactly one to hear "gE").

import { buildQuestionPool, drawQuestions, QUESTIONS_PER_MATCH } from '../questions.js';
import { parseObject, readText, readInt, chatText } from '../payload.js';
import { isMemberId } from '../identity.js';
import { allowChatLine } from '../chatLimit.js';
import { answerView as payForAnswerView } from '../game.js';
import { startBots, onQuestionWon, stopBots } from './bots.js';
import { judgeWord, sayInMatch } from './race.js';
import { sendTo, sendToMatch, sendToLobby, leaveLobbyRoom } from './deliver.js';

const humansOf = (players) => players.filter((p) => p.b !== 1);

// `nicknames` are people taken off the queue or out of an invitation; whoever has gone since is
// left out. With fewer than two players left nothing starts, and (for random matching) those
// still here go back into the queue.
export async function startMatch(ctx, nicknames, bots, { friendly, requeue = false }) {
  const id = await ctx.store.nextMatchId();
  const joined = [];
  for (const n of nicknames) {
    const record = await ctx.store.joinMatch(n, id);
    if (record) joined.push({ n, sid: record.sid, m: record.memberId, s: record.score });
  }
  const questions = drawQuestions(buildQuestionPool(ctx.services.catalogue), ctx.random).map(({ q1, q2, answer, tiles }) => ({
    q1,
    q2,
    answer,
    tiles,
  }));
  await ctx.store.createMatch({ id, players: [...joined, ...bots], questions, friendly, owner: ctx.proc });
  // A player who went while the match was being made has found no match to leave.
  for (const p of joined) {
    if ((await ctx.store.playerMatch(p.n, p.sid)) !== String(id)) await ctx.store.leaveMatch(id, p.n);
  }
  const match = await ctx.store.match(id);
  if (!match || match.players.length < 2) {
    await ctx.store.deleteMatch(id);
    for (const p of match ? humansOf(match.players) : []) {
      await ctx.store.clearPlayerMatch(p.n, id);
      if (requeue) await ctx.store.enqueue(p.n);
    }
    return null;
  }
  let lobbyCount = null;
  for (const p of humansOf(match.players)) {
    const count = await ctx.store.leaveLobby(p.n);
    if (count === null) continue;
    lobbyCount = count;
    leaveLobbyRoom(ctx, p.sid);
  }
  // Those still waiting see the count drop; the players leaving for a match are not announced.
  if (lobbyCount !== null) sendToLobby(ctx, 'wW', { c: await ctx.store.lobbyCount() });
  sendToMatch(ctx, match.players, 'md', foundPayload(match));
  ctx.log.info(`${friendly ? 'friend match' : 'match'} ${id} formed: ${match.players.map((p) => p.n).join(', ')}`);
  startBots(ctx, match, { starting: true });
  return id;
}

function foundPayload(match) {
  const first = match.questions[0];
  const payload = { s: 1, q1: first.q1, q2: first.q2 };
  match.players.forEach((p, i) => {
    payload[`n${i + 1}`] = p.n;
    payload[`s${i + 1}`] = p.s;
  });
  return payload;
}

// "eG", "eR", entering the waiting room again, or the connection gone.
export async function leaveMatch(ctx, player) {
  const id = await ctx.store.playerMatch(player.nickname, player.sid);
  if (!id) return;
  await ctx.store.clearPlayerMatch(player.nickname, id);
  await leaveMatchById(ctx, id, player.nickname);
}

export async function leaveMatchById(ctx, id, nickname) {
  const left = await ctx.store.leaveMatch(id, nickname);
  if (!left) return;
  const finished = left.stage > QUESTIONS_PER_MATCH;
  if (!finished) sendToMatch(ctx, left.players, 'gL', { n: nickname });
  if (left.humans === 0) {
    stopBots(ctx, id);
    ctx.log.info(`match ${id} ended`);
  } else if (left.players.length === 1 && !finished) {
    const [last] = left.players;
    sendTo(ctx, last.sid, 'gE', {});
    await ctx.store.deleteMatch(id);
    await ctx.store.clearPlayerMatch(last.n, id);
    stopBots(ctx, id);
    ctx.log.info(`match ${id} ended`);
  }
}

export async function word(ctx, player, arg) {
  const id = await ctx.store.playerMatch(player.nickname, player.sid);
  if (!id) return;
  const payload = parseObject(arg);
  const text = chatText(payload?.m, ctx.settings.chatMaxLength);
  if (text === null) return;
  if (payload.a === 1) {
    const stage = readInt(payload, 's');
    const encoded = readText(payload, 'i');
    if (stage === null || encoded === null) return;
    if (!isMemberId(ctx, encoded, player.memberId)) {
      sendTo(ctx, player.sid, 'aERR', {});
      return;
    }
    const next = await judgeWord(ctx, id, player.nickname, { claimed: true, stage, word: text });
    if (next) onQuestionWon(ctx, id, next, player.nickname);
  } else if (payload.a === 0) {
    await judgeWord(ctx, id, player.nickname, { claimed: false, stage: null, word: text });
  }
}

export async function matchChat(ctx, player, arg) {
  const id = await ctx.store.playerMatch(player.nickname, player.sid);
  if (!id) return;
  const text = chatText(parseObject(arg)?.m, ctx.settings.chatMaxLength);
  if (text !== null && allowChatLine(ctx, player)) await sayInMatch(ctx, id, player.nickname, text);
}

// The coins are in the game server's database, which every process opens: the in-process
// server's answer view does the paying, for a player that is in a match.
export async function answerView(ctx, player, arg) {
  const id = await ctx.store.playerMatch(player.nickname, player.sid);
  if (!id) return;
  const inMatch = { ...player, match: id, send: (event, payload) => sendTo(ctx, player.sid, event, payload) };
  payForAnswerView(ctx, inMatch, arg);
}

// The race: a formed match, the words players send ("gM", judged in race.js), the match chat ("gC"),
// answer views paid with coins ("gA") and players leaving ("eG", "eR"). The match lives in the
// state, which any process sharing it reads; judging a word and leaving are single steps of the
// state, so one question never has two winners and two players leaving at once leave exactly one
// to hear "gE".

import { questionPoolOf, drawQuestions, QUESTIONS_PER_MATCH } from './questions.js';
import { parseObject, readText, readInt, chatText } from './payload.js';
import { isMemberId } from './identity.js';
import { allowChatLine } from './chatLimit.js';
import { startBots, onQuestionWon, stopBots } from './bots.js';
import { judgeWord, sayInMatch } from './race.js';
import { sendTo, sendToMatch, sendToLobby, leaveLobbyRoom } from './deliver.js';

const humansOf = (players) => players.filter((p) => p.b !== 1);

// `nicknames` are people taken off the queue or out of an invitation; whoever has gone since is
// left out. With fewer than two players left nothing starts, and (for random matching) those
// still here go back into the queue.
export async function startMatch(ctx, nicknames, bots, { friendly, requeue = false }) {
  const drawn = drawQuestions(questionPoolOf(ctx.services.catalogue), ctx.random);
  const questions = drawn.map(({ q1, q2, answer, tiles }) => ({ q1, q2, answer, tiles }));
  const id = await ctx.state.nextMatchId();
  const joined = [];
  for (const n of nicknames) {
    const record = await ctx.state.joinMatch(n, id);
    if (record) joined.push({ n, sid: record.sid, m: record.memberId, s: record.score });
  }
  await ctx.state.createMatch({ id, players: [...joined, ...bots], questions, friendly, owner: ctx.proc });
  // A player who went while the match was being made has found no match to leave.
  for (const p of joined) {
    if ((await ctx.state.playerMatch(p.n, p.sid)) !== String(id)) await ctx.state.leaveMatch(id, p.n);
  }
  const match = await ctx.state.match(id);
  if (!match || match.players.length < 2) {
    await ctx.state.deleteMatch(id);
    for (const p of match ? humansOf(match.players) : []) {
      await ctx.state.clearPlayerMatch(p.n, id);
      if (requeue) await ctx.state.enqueue(p.n);
    }
    return null;
  }
  let leftLobby = false;
  for (const p of humansOf(match.players)) {
    if ((await ctx.state.leaveLobby(p.n)) === null) continue;
    leftLobby = true;
    leaveLobbyRoom(ctx, p.sid);
  }
  // Those still waiting see the count drop; the players leaving for a match are not announced.
  if (leftLobby) sendToLobby(ctx, 'wW', { c: await ctx.state.lobbyCount() });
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
  const id = await ctx.state.playerMatch(player.nickname, player.sid);
  if (!id) return;
  await ctx.state.clearPlayerMatch(player.nickname, id);
  await leaveMatchById(ctx, id, player.nickname);
}

export async function leaveMatchById(ctx, id, nickname) {
  const left = await ctx.state.leaveMatch(id, nickname);
  if (!left) return;
  const finished = left.stage > QUESTIONS_PER_MATCH;
  if (!finished) sendToMatch(ctx, left.players, 'gL', { n: nickname });
  if (left.humans === 0) {
    stopBots(ctx, id);
    ctx.log.info(`match ${id} ended`);
  } else if (left.players.length === 1 && !finished) {
    const [last] = left.players;
    sendTo(ctx, last.sid, 'gE', {});
    await ctx.state.deleteMatch(id);
    await ctx.state.clearPlayerMatch(last.n, id);
    stopBots(ctx, id);
    ctx.log.info(`match ${id} ended`);
  }
}

export async function word(ctx, player, arg) {
  const match = await ctx.state.matchOfPlayer(player.nickname, player.sid);
  if (!match) return;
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
    const next = await judgeWord(ctx, match, player.nickname, { claimed: true, stage, word: text });
    if (next) onQuestionWon(ctx, match, next, player.nickname);
  } else if (payload.a === 0) {
    await judgeWord(ctx, match, player.nickname, { claimed: false, stage: null, word: text });
  }
}

export async function matchChat(ctx, player, arg) {
  const id = await ctx.state.playerMatch(player.nickname, player.sid);
  if (!id) return;
  const text = chatText(parseObject(arg)?.m, ctx.settings.chatMaxLength);
  if (text !== null && allowChatLine(ctx, player)) await sayInMatch(ctx, id, player.nickname, text);
}

// "gA" {"i", "t"}: one answer view for answerViewCost coins, taken from the member's balance in
// the game server's database (which every process opens).
export async function answerView(ctx, player, arg) {
  if (!(await ctx.state.playerMatch(player.nickname, player.sid))) return;
  const encoded = readText(parseObject(arg), 'i');
  if (encoded === null) return;
  const answer = (event, payload) => sendTo(ctx, player.sid, event, payload);
  if (!isMemberId(ctx, encoded, player.memberId)) {
    answer('gAE', {});
    return;
  }
  let result;
  try {
    result = ctx.services.members.spendCoins(player.memberId, ctx.settings.answerViewCost);
  } catch (error) {
    ctx.log.error(`answer view for ${player.nickname} failed: ${error?.message ?? error}`);
    answer('gAE', {});
    return;
  }
  if (result?.ok) {
    answer('gAS', { c: result.coin });
  } else if (result?.reason === 'short') {
    answer('gAL', { c: Number.isSafeInteger(result.coin) ? result.coin : currentCoins(ctx, player) });
  } else {
    answer('gAE', {});
  }
}

function currentCoins(ctx, player) {
  try {
    const coin = ctx.services.members.findById(player.memberId)?.coin;
    return Number.isSafeInteger(coin) ? coin : 0;
  } catch {
    return 0;
  }
}

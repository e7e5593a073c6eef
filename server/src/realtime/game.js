// The race: a formed match, the words players send ("gM", judged in race.js), the match chat ("gC"),
// answer views paid with coins ("gA") and players leaving ("eG", "eR").

import { Match } from './match.js';
import { buildQuestionPool, drawQuestions } from './questions.js';
import { parseObject, readText, readInt, chatText } from './payload.js';
import { judgeWord, sayInMatch } from './race.js';
import { botsOnQuestion, botsOnQuestionWon, botsOnStart } from './bots.js';
import { allowChatLine } from './chatLimit.js';

export function startMatch(ctx, players, { friendly }) {
  const questions = drawQuestions(buildQuestionPool(ctx.services.catalogue), ctx.random);
  const match = new Match({ id: ctx.nextMatchId++, players, questions, friendly });
  let leftLobby = 0;
  for (const p of players) {
    if (ctx.state.leaveLobby(p)) leftLobby += 1;
    p.match = match;
  }
  ctx.state.addMatch(match);
  // Those still waiting see the count drop; the players leaving for a match are not announced.
  if (leftLobby > 0) ctx.state.broadcastToLobby('wW', { c: ctx.state.lobbyCount });
  match.broadcast('md', match.foundPayload());
  const kind = friendly ? 'friend match' : 'match';
  ctx.log.info(`${kind} ${match.id} formed: ${players.map((p) => p.nickname).join(', ')}`);
  botsOnStart(ctx, match);
  botsOnQuestion(ctx, match, ctx.settings.clientCountdownSeconds);
  return match;
}

function endMatch(ctx, match) {
  for (const handle of match.timers) ctx.timers.cancel(handle);
  match.timers.clear();
  match.tryTimers.clear();
  for (const p of match.players) p.match = null;
  ctx.state.removeMatch(match);
  ctx.log.info(`match ${match.id} ended`);
}

// "eG" and "eR", and a connection lost during a match. While the race runs, the others see "gL";
// the last person left alone gets "gE" and the match is over. After the result nobody is told.
export function leaveMatch(ctx, player) {
  const match = player.match;
  if (!match) return;
  match.remove(player);
  player.match = null;
  if (!match.finished) match.broadcast('gL', { n: player.nickname });
  const humans = match.humans();
  if (humans.length === 0) {
    endMatch(ctx, match);
  } else if (match.players.length === 1 && !match.finished) {
    humans[0].send('gE', {});
    endMatch(ctx, match);
  }
}

// "i" must be the encoded member id of the player sending it: nobody answers or pays for another.
function ownsMemberId(ctx, player, encoded) {
  if (player.memberId === null || player.memberId === undefined) return false;
  let id;
  try {
    id = ctx.services.decodeMemberId(encoded);
  } catch {
    return false;
  }
  return id !== null && id !== undefined && String(id) === String(player.memberId);
}

// A person's word; a win sends the bots on to the next question.
function submitWord(ctx, match, player, entry) {
  if (judgeWord(ctx, match, player, entry)) botsOnQuestionWon(ctx, match, player);
}

// "gM": {"a": 1, "s", "m", "i", "t"} claims the current question; {"a": 0, "m", "t"} is a wrong or
// late word, relayed as a chat line.
export function word(ctx, player, arg) {
  const match = player.match;
  if (!match) return;
  const payload = parseObject(arg);
  const text = chatText(payload?.m, ctx.settings.chatMaxLength);
  if (text === null) return;
  if (payload.a === 1) {
    const stage = readInt(payload, 's');
    const encoded = readText(payload, 'i');
    if (stage === null || encoded === null) return;
    if (!ownsMemberId(ctx, player, encoded)) {
      player.send('aERR', {});
      return;
    }
    submitWord(ctx, match, player, { claimed: true, stage, word: text });
  } else if (payload.a === 0) {
    submitWord(ctx, match, player, { claimed: false, stage: null, word: text });
  }
}

export function matchChat(ctx, player, arg) {
  const match = player.match;
  if (!match) return;
  const text = chatText(parseObject(arg)?.m, ctx.settings.chatMaxLength);
  if (text !== null && allowChatLine(ctx, player)) sayInMatch(match, player, text);
}

// "gA" {"i", "t"}: one answer view for answerViewCost coins, taken from the member's balance in
// the game server's database.
export function answerView(ctx, player, arg) {
  if (!player.match) return;
  const encoded = readText(parseObject(arg), 'i');
  if (encoded === null) return;
  if (!ownsMemberId(ctx, player, encoded)) {
    player.send('gAE', {});
    return;
  }
  let result;
  try {
    result = ctx.services.members.spendCoins(player.memberId, ctx.settings.answerViewCost);
  } catch (error) {
    ctx.log.error(`answer view for ${player.nickname} failed: ${error?.message ?? error}`);
    player.send('gAE', {});
    return;
  }
  if (result?.ok) {
    player.send('gAS', { c: result.coin });
  } else if (result?.reason === 'short') {
    player.send('gAL', { c: Number.isSafeInteger(result.coin) ? result.coin : currentCoins(ctx, player) });
  } else {
    player.send('gAE', {});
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

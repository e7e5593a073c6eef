// Bots: players the server plays itself so that one person can race a whole match alone. They
// exist only inside the match they fill, try each question after a random delay, are right with
// the set accuracy (a wrong try is relayed like anybody's wrong word, and they try again), and
// now and then say something in the chat.
//
// Their timers run on the process that owns the match (its "owner" in the state). A question won
// on any process reaches the owner ("questionWon" between the servers), which sends its bots on
// to the next one; a process that takes a match over from one that went away starts them again.

import { QUESTIONS_PER_MATCH } from './questions.js';
import { judgeWord, sayInMatch } from './race.js';

function isRegistered(ctx, nickname) {
  try {
    return Boolean(ctx.services.members.findByNickname(nickname));
  } catch {
    return false;
  }
}

// Names that no connected person and no registered member uses.
export async function pickBotNicknames(ctx, count) {
  const names = [];
  const usable = async (n) => !names.includes(n) && !isRegistered(ctx, n) && !(await ctx.state.player(n));
  const candidates = [...ctx.settings.bots.nicknames];
  for (let i = candidates.length - 1; i > 0; i--) {
    const j = Math.floor(ctx.random() * (i + 1));
    [candidates[i], candidates[j]] = [candidates[j], candidates[i]];
  }
  for (const n of candidates) if (names.length < count && (await usable(n))) names.push(n);
  for (let k = 2; names.length < count; k++) {
    for (const n of candidates) if (names.length < count && (await usable(`${n}${k}`))) names.push(`${n}${k}`);
  }
  return names;
}

export async function makeBots(ctx, count) {
  return (await pickBotNicknames(ctx, count)).map((n) => ({ n, sid: '', m: '', s: Math.floor(ctx.random() * 300), b: 1 }));
}

// The bot timers of a match this process owns: all of them, and the tries at the current
// question among them, which a win cancels (a chat line still due is said).
function timersOf(ctx, id) {
  let timers = ctx.botTimers.get(id);
  if (!timers) ctx.botTimers.set(id, (timers = { all: new Set(), tries: new Set() }));
  return timers;
}

function later(ctx, id, seconds, fn, { isTry = false } = {}) {
  const { all, tries } = timersOf(ctx, id);
  const handle = ctx.timers.after(seconds, () => {
    all.delete(handle);
    tries.delete(handle);
    return fn();
  });
  all.add(handle);
  if (isTry) tries.add(handle);
}

function cancelTries(ctx, { all, tries }) {
  for (const handle of tries) {
    ctx.timers.cancel(handle);
    all.delete(handle);
  }
  tries.clear();
}

export function stopBots(ctx, id) {
  for (const handle of ctx.botTimers.get(String(id))?.all ?? []) ctx.timers.cancel(handle);
  ctx.botTimers.delete(String(id));
}

const botsOf = (match) => match.players.filter((p) => p.b === 1);

function answerDelay(ctx) {
  const { answerDelayMinSeconds: min, answerDelayMaxSeconds: max } = ctx.settings.bots;
  return min + ctx.random() * (max - min);
}

function maybeChat(ctx, id, bot, lead, lines) {
  if (ctx.random() >= ctx.settings.bots.chatChance) return;
  const line = lines[Math.floor(ctx.random() * lines.length)];
  later(ctx, id, lead + ctx.random() * ctx.settings.bots.answerDelayMinSeconds, () => sayInMatch(ctx, id, bot, line));
}

function wrongWord(ctx, question) {
  const letters = Array.from(question.answer);
  const tiles = question.tiles.length > 0 ? question.tiles : letters;
  for (let tries = 0; tries < 8; tries++) {
    const guess = letters.map(() => tiles[Math.floor(ctx.random() * tiles.length)]).join('');
    if (guess !== question.answer) return guess;
  }
  return question.answer + letters[0];
}

async function attempt(ctx, id, bot, stage) {
  const match = await ctx.state.match(id);
  // A match that ended on another process leaves its bots' timers here to be dropped.
  if (!match) stopBots(ctx, id);
  if (!match || match.stage !== stage || !match.players.some((p) => p.n === bot)) return;
  const question = match.questions[stage - 1];
  if (ctx.random() < ctx.settings.bots.accuracy) {
    const next = await judgeWord(ctx, match, bot, { claimed: true, stage, word: question.answer });
    if (next) onQuestionWon(ctx, match, next, bot);
    return;
  }
  await judgeWord(ctx, match, bot, { claimed: false, stage, word: wrongWord(ctx, question) });
  later(ctx, id, answerDelay(ctx), () => attempt(ctx, id, bot, stage), { isTry: true });
}

function planTries(ctx, match, lead) {
  for (const bot of botsOf(match)) {
    later(ctx, match.id, lead + answerDelay(ctx), () => attempt(ctx, match.id, bot.n, match.stage), { isTry: true });
  }
}

// A match this process owns starts (its greetings, then the first question after the countdown)
// or is taken over from a process that went away (the current question, at once).
export function startBots(ctx, match, { starting }) {
  if (botsOf(match).length === 0 || match.stage > QUESTIONS_PER_MATCH) return;
  const { clientCountdownSeconds, bots } = ctx.settings;
  if (starting) for (const bot of botsOf(match)) maybeChat(ctx, match.id, bot.n, clientCountdownSeconds, bots.greetings);
  planTries(ctx, match, starting ? clientCountdownSeconds : 0);
}

// Somebody won a question of `match` (as the judging read it). The owner's bots drop their tries
// and go for the next one, which appears after the reveal; when the owner is another process it
// is told, as only the owner runs the bots. A match without bots has nothing to do.
export function onQuestionWon(ctx, match, next, winner) {
  if (botsOf(match).length === 0) return;
  // The owner as read may have just changed hands: the bots' timers here are seen to either way.
  if (ctx.shared && match.owner !== ctx.proc) ctx.io.serverSideEmit('questionWon', match.id, next, winner);
  onQuestionWonHere(ctx, match.id, next, winner);
}

// The same, told by the process where the question was won.
export function onQuestionWonHere(ctx, id, next, winner) {
  const timers = ctx.botTimers.get(String(id));
  if (!timers) return;
  cancelTries(ctx, timers);
  // After the last question the bots have nothing left to try; a chat line still due is said.
  if (next > QUESTIONS_PER_MATCH) {
    ctx.botTimers.delete(String(id));
    return;
  }
  ctx.state
    .match(id)
    .then((match) => {
      if (!match || match.owner !== ctx.proc || match.stage !== next) return;
      const bot = botsOf(match).find((p) => p.n === winner);
      if (bot) maybeChat(ctx, match.id, bot.n, 0, ctx.settings.bots.winLines);
      planTries(ctx, match, ctx.settings.clientRevealSeconds);
    })
    .catch((error) => ctx.log.error(`bots of match ${id}: ${error?.message ?? error}`));
}

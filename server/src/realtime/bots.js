// Bots: players the server plays itself so that one person can race a whole match alone. They
// exist only inside the match they fill, try each question after a random delay, are right with
// the set accuracy (a wrong try is relayed like anybody's wrong word, and they try again), and
// now and then say something in the chat.

import { Player } from './player.js';
import { judgeWord, sayInMatch } from './race.js';

function isRegistered(ctx, nickname) {
  try {
    return Boolean(ctx.services.members.findByNickname(nickname));
  } catch {
    return false;
  }
}

// Nicknames that no connected person and no registered member uses, so that the client's player
// map never holds two entries under one name.
function pickNicknames(ctx, count) {
  const names = [];
  const usable = (n) => !names.includes(n) && !ctx.state.holderOf(n) && !isRegistered(ctx, n);
  const candidates = [...ctx.settings.bots.nicknames];
  for (let i = candidates.length - 1; i > 0; i--) {
    const j = Math.floor(ctx.random() * (i + 1));
    [candidates[i], candidates[j]] = [candidates[j], candidates[i]];
  }
  for (const n of candidates) if (names.length < count && usable(n)) names.push(n);
  for (let k = 2; names.length < count; k++) {
    for (const n of candidates) if (names.length < count && usable(`${n}${k}`)) names.push(`${n}${k}`);
  }
  return names;
}

export function makeBots(ctx, count) {
  return pickNicknames(ctx, count).map(
    (nickname) =>
      new Player({ key: `bot:${ctx.nextBotSerial++}`, nickname, score: Math.floor(ctx.random() * 300), bot: true }),
  );
}

function later(ctx, match, seconds, fn, { isTry = false } = {}) {
  const handle = ctx.timers.after(seconds, () => {
    match.timers.delete(handle);
    match.tryTimers.delete(handle);
    fn();
  });
  match.timers.add(handle);
  if (isTry) match.tryTimers.add(handle);
}

function answerDelay(ctx) {
  const { answerDelayMinSeconds: min, answerDelayMaxSeconds: max } = ctx.settings.bots;
  return min + ctx.random() * (max - min);
}

function maybeChat(ctx, match, bot, lead, lines) {
  if (ctx.random() >= ctx.settings.bots.chatChance) return;
  const line = lines[Math.floor(ctx.random() * lines.length)];
  later(ctx, match, lead + ctx.random() * ctx.settings.bots.answerDelayMinSeconds, () => {
    if (match.has(bot)) sayInMatch(match, bot, line);
  });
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

function attempt(ctx, match, bot, stage) {
  if (match.finished || match.stage !== stage || !match.has(bot)) return;
  if (ctx.random() < ctx.settings.bots.accuracy) {
    if (judgeWord(ctx, match, bot, { claimed: true, stage, word: match.question().answer })) {
      botsOnQuestionWon(ctx, match, bot);
    }
    return;
  }
  judgeWord(ctx, match, bot, { claimed: false, stage, word: wrongWord(ctx, match.question()) });
  later(ctx, match, answerDelay(ctx), () => attempt(ctx, match, bot, stage), { isTry: true });
}

export function botsOnStart(ctx, match) {
  const { clientCountdownSeconds, bots } = ctx.settings;
  for (const bot of match.bots()) maybeChat(ctx, match, bot, clientCountdownSeconds, bots.greetings);
}

function cancelBotTries(ctx, match) {
  for (const handle of match.tryTimers) {
    ctx.timers.cancel(handle);
    match.timers.delete(handle);
  }
  match.tryTimers.clear();
}

// A question goes up on the players' screens `lead` seconds from now.
export function botsOnQuestion(ctx, match, lead) {
  const stage = match.stage;
  for (const bot of match.bots()) {
    later(ctx, match, lead + answerDelay(ctx), () => attempt(ctx, match, bot, stage), { isTry: true });
  }
}

// Somebody won the current question: the bots drop their tries at it, and unless that was the
// last one they go for the next, which appears after the reveal.
export function botsOnQuestionWon(ctx, match, winner) {
  cancelBotTries(ctx, match);
  if (match.finished) return;
  if (winner.bot) maybeChat(ctx, match, winner, 0, ctx.settings.bots.winLines);
  botsOnQuestion(ctx, match, ctx.settings.clientRevealSeconds);
}

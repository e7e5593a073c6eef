// The race's judging: every word in a match, a person's or a bot's, is judged here. The first
// right word for the current question wins it; words arriving after the last question still get
// their late mark or chat line. Judging only moves the match on and tells the players; whoever
// sent the word decides what follows a win (the bots' next tries).

import { QUESTIONS_PER_MATCH } from './questions.js';
import { sendTo, sendToMatch, leavesAtTurnEnd } from './deliver.js';

// The point waits for the end of the turn (points.js) unless a player could hear of it sooner.
function addScore(ctx, entry, players) {
  if (entry.b === 1) return;
  ctx.points.add(entry.m, entry.n);
  if (!players.every((p) => p.b === 1 || leavesAtTurnEnd(ctx, p.sid))) ctx.points.flush();
}

// `match` as the sender's process has just read it. → the question that follows when this word
// won the current one, else 0.
export async function judgeWord(ctx, match, name, { claimed, stage, word }) {
  const sender = match?.players.find((p) => p.n === name);
  if (!sender) return 0;
  const id = match.id;
  const question = (s) => match.questions[s - 1] ?? null;
  let current = match.stage;
  if (claimed && current <= QUESTIONS_PER_MATCH && stage === current && word === question(stage).answer) {
    const next = await ctx.state.award(id, stage);
    if (next > 0) {
      const upcoming = question(next);
      addScore(ctx, sender, match.players);
      sendToMatch(ctx, match.players, 'N', { s: next, q1: upcoming ? upcoming.q1 : 0, q2: upcoming ? upcoming.q2 : 0, n: name });
      return next;
    }
    current = stage + 1;
  }
  const line = `${name} : ${word}`;
  if (claimed && stage < current && word === question(stage)?.answer) {
    sendTo(ctx, sender.sid, 'gML', { n: name, m: line });
    sendToMatch(ctx, match.players, 'gM', line, name);
    return 0;
  }
  sendToMatch(ctx, match.players, 'gM', line);
  return 0;
}

export async function sayInMatch(ctx, id, name, text) {
  const match = await ctx.state.match(id);
  if (match?.players.some((p) => p.n === name)) sendToMatch(ctx, match.players, 'gC', `${name} : ${text}`);
}


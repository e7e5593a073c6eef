// One match: its players in the order of the match-found message, its twenty questions and the
// number of the question being played ("s" on the wire, 1 to 20; 21 once the last one is won).

import { QUESTIONS_PER_MATCH } from './questions.js';

export class Match {
  constructor({ id, players, questions, friendly }) {
    this.id = id;
    this.players = [...players];
    this.questions = questions;
    this.friendly = friendly;
    this.stage = 1;
    this.timers = new Set(); // every bot timer of this match, cancelled when it ends
    this.tryTimers = new Set(); // the bots' tries at the current question, cancelled when it is won
  }

  get finished() {
    return this.stage > QUESTIONS_PER_MATCH;
  }

  question(stage = this.stage) {
    return this.questions[stage - 1] ?? null;
  }

  has(player) {
    return this.players.includes(player);
  }

  humans() {
    return this.players.filter((p) => !p.bot);
  }

  bots() {
    return this.players.filter((p) => p.bot);
  }

  remove(player) {
    this.players = this.players.filter((p) => p !== player);
  }

  // The current question is won: move on. Returns what "N" announces.
  award(winner) {
    this.stage += 1;
    const next = this.question();
    return { s: this.stage, q1: next ? next.q1 : 0, q2: next ? next.q2 : 0, n: winner.nickname };
  }

  foundPayload() {
    const first = this.question(1);
    const payload = { s: 1, q1: first.q1, q2: first.q2 };
    this.players.forEach((p, i) => {
      payload[`n${i + 1}`] = p.nickname;
      payload[`s${i + 1}`] = p.score;
    });
    return payload;
  }

  broadcast(event, payload, except = null) {
    for (const p of this.players) if (p !== except) p.send(event, payload);
  }
}

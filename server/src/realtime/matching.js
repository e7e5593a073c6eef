// Random matching: a match of four forms as soon as four wait; two or three are matched once two
// of them have waited matchWaitSeconds; with bots on, a player who waited alone for
// bots.fillAfterSeconds is matched with bots, and bots fill every smaller match up to four.
//
// Taking the players of a due match off the queue is one step of the state, so of several
// processes whichever looks first forms the match and the others find nothing to take. Every
// process that sees a match coming due sets its own timer for it.

import { parseObject } from './payload.js';
import { startMatch } from './game.js';
import { makeBots } from './bots.js';
import { dropInvitationsOf } from './invitations.js';

const MATCH_SIZE = 4;

export async function joinMatching(ctx, player, arg) {
  if (!parseObject(arg) || !(await ctx.state.inLobby(player.nickname))) return;
  await dropInvitationsOf(ctx, player.nickname);
  if (await ctx.state.enqueue(player.nickname)) await evaluateQueue(ctx);
}

export async function cancelMatching(ctx, player) {
  const wasQueued = await ctx.state.dequeue(player.nickname);
  await dropInvitationsOf(ctx, player.nickname, { sentOnly: true });
  if (wasQueued) await evaluateQueue(ctx);
}

export async function leaveQueue(ctx, nickname) {
  if (await ctx.state.dequeue(nickname)) await evaluateQueue(ctx);
}

export async function evaluateQueue(ctx) {
  const { matchWaitSeconds, bots } = ctx.settings;
  const rule = { matchWaitSeconds, botsEnabled: bots.enabled, fillAfterSeconds: bots.fillAfterSeconds, size: MATCH_SIZE };
  while (!ctx.closed) {
    const next = await ctx.state.takeMatch(rule);
    if (next.form) {
      await formRandomMatch(ctx, next.form);
      continue;
    }
    ctx.timers.cancel(ctx.matchingTimer);
    ctx.matchingTimer = next.waitSeconds === undefined ? null : ctx.timers.after(next.waitSeconds, () => evaluateQueue(ctx));
    return;
  }
}

async function formRandomMatch(ctx, nicknames) {
  const missing = ctx.settings.bots.enabled ? MATCH_SIZE - nicknames.length : 0;
  const bots = missing > 0 ? await makeBots(ctx, missing) : [];
  await startMatch(ctx, nicknames, bots, { friendly: false, requeue: true });
}

// Random matching across processes: the queue is a sorted set in Redis and one script takes the
// players of a due match off it, so whichever process looks first forms the match and the others
// find nothing to take. Every process that sees a match coming due sets its own timer for it.

import { parseObject } from '../payload.js';
import { startMatch } from './game.js';
import { makeBots } from './bots.js';
import { dropInvitationsOf } from './invitations.js';

const MATCH_SIZE = 4;

export async function joinMatching(ctx, player, arg) {
  if (!parseObject(arg) || !(await ctx.store.inLobby(player.nickname))) return;
  await dropInvitationsOf(ctx, player.nickname);
  if (await ctx.store.enqueue(player.nickname)) await evaluateQueue(ctx);
}

export async function cancelMatching(ctx, player) {
  const wasQueued = await ctx.store.dequeue(player.nickname);
  await dropInvitationsOf(ctx, player.nickname, { sentOnly: true });
  if (wasQueued) await evaluateQueue(ctx);
}

export async function leaveQueue(ctx, nickname) {
  if (await ctx.store.dequeue(nickname)) await evaluateQueue(ctx);
}

export async function evaluateQueue(ctx) {
  const { matchWaitSeconds, bots } = ctx.settings;
  const rule = { matchWaitSeconds, botsEnabled: bots.enabled, fillAfterSeconds: bots.fillAfterSeconds, size: MATCH_SIZE };
  while (!ctx.closed) {
    const next = await ctx.store.takeMatch(rule);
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

// Random matching: a match of four forms as soon as four wait; two or three are matched once two
// of them have waited matchWaitSeconds; with bots on, a player who waited alone for
// bots.fillAfterSeconds is matched with bots, and bots fill every smaller match up to four.

import { parseObject } from './payload.js';
import { startMatch } from './game.js';
import { makeBots } from './bots.js';
import { dropInvitationsOf } from './invitations.js';

const MATCH_SIZE = 4;

// "joinGameRoom" {"n", "s"}: the player is known from its connection; the payload only has to be
// well formed.
export function joinMatching(ctx, player, arg) {
  if (!parseObject(arg) || !ctx.state.inLobby(player)) return;
  dropInvitationsOf(ctx, player);
  ctx.state.enqueue(player, ctx.now());
  evaluateQueue(ctx);
}

// "cancelMatching": also how an inviter withdraws an invitation the friend has already received.
export function cancelMatching(ctx, player) {
  const wasQueued = ctx.state.dequeue(player);
  dropInvitationsOf(ctx, player, { asInviterOnly: true });
  if (wasQueued) evaluateQueue(ctx);
}

export function leaveQueue(ctx, player) {
  if (ctx.state.dequeue(player)) evaluateQueue(ctx);
}

export function evaluateQueue(ctx) {
  if (ctx.closed) return;
  ctx.timers.cancel(ctx.matchingTimer);
  ctx.matchingTimer = null;
  const { matchWaitSeconds, bots } = ctx.settings;
  for (;;) {
    const queue = ctx.state.queued();
    const now = ctx.now();
    if (queue.length >= MATCH_SIZE) {
      formRandomMatch(ctx, queue.slice(0, MATCH_SIZE).map((e) => e.player));
      continue;
    }
    if (queue.length >= 2) {
      // Counted from the moment a second player joined, so a late pair still gets a chance of
      // a third and fourth.
      const due = queue[1].since + matchWaitSeconds;
      if (now >= due) {
        formRandomMatch(ctx, queue.map((e) => e.player));
        continue;
      }
      schedule(ctx, due - now);
      return;
    }
    if (queue.length === 1 && bots.enabled) {
      const due = queue[0].since + bots.fillAfterSeconds;
      if (now >= due) {
        formRandomMatch(ctx, [queue[0].player]);
        continue;
      }
      schedule(ctx, due - now);
    }
    return;
  }
}

function schedule(ctx, seconds) {
  ctx.matchingTimer = ctx.timers.after(seconds, () => evaluateQueue(ctx));
}

// With bots on, a match of two or three people is filled up to four with bots, as a lone
// player's is, so that every random match races four.
function formRandomMatch(ctx, players) {
  for (const p of players) ctx.state.dequeue(p);
  const missing = ctx.settings.bots.enabled ? MATCH_SIZE - players.length : 0;
  startMatch(ctx, missing > 0 ? [...players, ...makeBots(ctx, missing)] : players, { friendly: false });
}

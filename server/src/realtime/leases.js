// Which processes are alive: each renews a lease in Redis twice a second. One that stops
// renewing (killed, frozen, cut off) is cleaned up after by one of the others: its players leave
// whatever they were in, as a lost connection does, and its matches (their bots' timers) pass to
// the process that cleans up. A process that was only cut off, and finds its lease lapsed when it
// gets through again, has been cleaned up after (or Redis lost its data): its players' records
// are gone, so it closes their connections, and they come back as new.

import { leaveEverything } from './departure.js';
import { evaluateQueue } from './matching.js';
import { startBots } from './bots.js';

export const LEASE = Object.freeze({ renewMs: 500, ttlMs: 2000, sweepMs: 500 });

async function cleanUpAfter(ctx, proc) {
  const players = await ctx.state.playersOf(proc);
  ctx.log.warn(`realtime process ${proc} went away; ${players.length} of its players leave`);
  for (const nickname of players) {
    const record = await ctx.state.player(nickname);
    if (record?.proc === proc) await leaveEverything(ctx, { nickname, sid: record.sid });
  }
  for (const id of await ctx.state.matchesOf(proc)) {
    if (!(await ctx.state.takeOverMatch(id, proc, ctx.proc))) continue;
    const match = await ctx.state.match(id);
    if (match) startBots(ctx, match, { starting: false });
  }
  await ctx.state.forgetProcess(proc);
  await evaluateQueue(ctx);
}

async function sweep(ctx) {
  for (const proc of await ctx.state.processes()) {
    if (ctx.closed) return;
    if (proc === ctx.proc || (await ctx.state.isAlive(proc))) continue;
    if (await ctx.state.claimCleanup(proc, ctx.proc)) await cleanUpAfter(ctx, proc);
  }
}

// → stop(): the lease is given up at once, so that the others take over without waiting.
export async function holdLease(ctx) {
  await ctx.state.renewLease(ctx.proc, LEASE.ttlMs);
  const report = (what) => (error) => ctx.log.error(`${what} failed: ${error?.message ?? error}`);
  const renewOnce = async () => {
    if ((await ctx.state.renewLease(ctx.proc, LEASE.ttlMs)) || ctx.closed || ctx.sockets.size === 0) return;
    ctx.log.warn(`the lease of ${ctx.proc} had lapsed; closing its ${ctx.sockets.size} connections`);
    for (const socket of [...ctx.sockets.values()]) socket.disconnect(true);
  };
  const renew = setInterval(() => renewOnce().catch(report('lease renewal')), LEASE.renewMs);
  let sweeping = false;
  const sweeper = setInterval(() => {
    if (sweeping) return;
    sweeping = true;
    sweep(ctx)
      .catch(report('clean-up'))
      .finally(() => (sweeping = false));
  }, LEASE.sweepMs);
  return async () => {
    clearInterval(renew);
    clearInterval(sweeper);
    await ctx.state.client.del(ctx.state.key(`proc:${ctx.proc}`));
  };
}

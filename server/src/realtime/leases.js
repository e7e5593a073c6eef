// Which processes are alive: each renews a lease in Redis twice a second, from a thread of its own
// (leaseKeeper.js) for as long as its main thread shows it is alive. One that stops renewing
// (killed, frozen, cut off, stuck) is cleaned up after by one of the others: its players leave
// whatever they were in, as a lost connection does, and its matches (their bots' timers) pass to
// the process that cleans up. A process that was only cut off, and finds its lease lapsed when it
// gets through again, has been cleaned up after (or Redis lost its data): its players' records
// are gone, so it closes their connections, and they come back as new.

import { once } from 'node:events';
import { fileURLToPath } from 'node:url';
import { Worker } from 'node:worker_threads';
import { leaveEverything } from './departure.js';
import { evaluateQueue } from './matching.js';
import { startBots } from './bots.js';

// livenessMs: a main thread that has not shown it is alive for this long loses the lease.
export const LEASE = Object.freeze({ renewMs: 500, ttlMs: 2000, sweepMs: 500, livenessMs: 10000 });
const KEEPER = fileURLToPath(new URL('./leaseKeeper.js', import.meta.url));
const KEEPER_STOP_MS = 1000;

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

function startKeeper(ctx, redisUrl) {
  const keeper = new Worker(KEEPER, {
    workerData: {
      url: redisUrl,
      prefix: ctx.state.prefix,
      proc: ctx.proc,
      ttlMs: LEASE.ttlMs,
      renewMs: LEASE.renewMs,
      livenessMs: LEASE.livenessMs,
    },
  });
  keeper.on('message', (message) => {
    if (message?.type !== 'lapsed' || ctx.closed || ctx.sockets.size === 0) return;
    ctx.log.warn(`the lease of ${ctx.proc} had lapsed; closing its ${ctx.sockets.size} connections`);
    for (const socket of [...ctx.sockets.values()]) socket.disconnect(true);
  });
  keeper.on('error', (error) => ctx.log.error(`the lease keeper failed: ${error?.stack ?? error}`));
  // It never holds the process up: a process that exits takes its lease with it.
  keeper.unref();
  return keeper;
}

// redisUrl: the Redis the state is on. → stop(): the lease is given up at once, so that the others
// take over without waiting.
export async function holdLease(ctx, { redisUrl }) {
  await ctx.state.renewLease(ctx.proc, LEASE.ttlMs);
  const report = (what) => (error) => ctx.log.error(`${what} failed: ${error?.message ?? error}`);
  let released = false;
  let keeper = null;
  const keep = () => {
    keeper = startKeeper(ctx, redisUrl);
    // A keeper that ends by itself is replaced, before the lease can lapse.
    keeper.once('exit', (code) => {
      if (released) return;
      ctx.log.error(`the lease keeper ended (${code}); starting another`);
      keep();
    });
  };
  keep();
  const beat = setInterval(() => keeper.postMessage({ type: 'beat' }), LEASE.renewMs);
  let sweeping = false;
  const sweeper = setInterval(() => {
    if (sweeping) return;
    sweeping = true;
    sweep(ctx)
      .catch(report('clean-up'))
      .finally(() => (sweeping = false));
  }, LEASE.sweepMs);
  return async () => {
    released = true;
    clearInterval(beat);
    clearInterval(sweeper);
    const stopped = once(keeper, 'exit');
    keeper.postMessage({ type: 'stop' });
    const timer = setTimeout(() => keeper.terminate(), KEEPER_STOP_MS);
    await stopped;
    clearTimeout(timer);
    // Given up only once the keeper, which could still have been renewing it, is gone.
    await ctx.state.releaseLease(ctx.proc);
  };
}

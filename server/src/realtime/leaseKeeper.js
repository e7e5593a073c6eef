// The thread that renews a realtime process's lease (leases.js), on a Redis connection of its own,
// so that a main thread busy for a moment (a storm of connections, a backlog of commands on its
// own connection) does not let the lease lapse and have the other processes clean up after a
// process that is alive. It renews only while the main thread shows it is alive too: one stuck for
// longer than livenessMs lets the lease lapse, as one that died or froze does. A renewal that
// finds the lease had lapsed meanwhile (cut off from Redis, Redis lost its data) tells the main
// thread, which closes its connections.
//
// Messages: from the main thread { type: 'beat' } (it is alive), { type: 'stop' } (renewing ends,
// then → { type: 'stopped' }; the main thread gives the lease up); to it { type: 'lapsed' }.
import { parentPort, workerData } from 'node:worker_threads';
import { createClient } from 'redis';
import { RedisState } from './redisState.js';

const { url, prefix, proc, ttlMs, renewMs, livenessMs } = workerData;
const now = () => performance.now();

const client = createClient({
  url,
  socket: { connectTimeout: 5000, reconnectStrategy: (attempt) => Math.min(50 * 2 ** attempt, 2000) },
});
// Redis's failures are the main thread's to report; here one only means a lease that may lapse.
client.on('error', () => {});
const state = new RedisState(client, { prefix });

let lastBeat = now();
let stopping = false;

async function renew() {
  if (stopping || now() - lastBeat > livenessMs || !client.isReady) return;
  const held = await state.renewLease(proc, ttlMs);
  if (!held && !stopping) parentPort.postMessage({ type: 'lapsed' });
}

const renewal = setInterval(() => renew().catch(() => {}), renewMs);

parentPort.on('message', async (message) => {
  if (message?.type === 'beat') {
    lastBeat = now();
  } else if (message?.type === 'stop' && !stopping) {
    stopping = true;
    clearInterval(renewal);
    await client.disconnect().catch(() => {});
    parentPort.postMessage({ type: 'stopped' });
    parentPort.close();
  }
});

client.connect().catch(() => {});

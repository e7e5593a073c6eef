// A realtime process's lease on one Redis shared with another: a process that is alive keeps it
// while its main thread is busy for longer than a lease lasts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import http from 'node:http';
import { once } from 'node:events';
import { attachSharedRealtime } from '../src/realtime/sharedServer.js';
import { LEASE } from '../src/realtime/leases.js';
import { startRedis } from './realtime/cluster.js';
import { FAST, TestPlayer, enterAll, memoryServices, membersNamed } from './realtime/harness.js';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function startProcessLike(t, { redisUrl, keyPrefix, services }) {
  const server = http.createServer();
  const realtime = await attachSharedRealtime({ servers: [server], services, settings: FAST, log: () => {}, redisUrl, keyPrefix });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  const close = async () => {
    await realtime.close();
    server.close();
  };
  // Redis stops in an after hook that comes first: a test that ends well closes before that.
  t.after(close);
  return { url: `http://127.0.0.1:${server.address().port}`, close };
}

test('a main thread busy for longer than a lease lasts loses neither its lease nor its players', async (t) => {
  const redis = await startRedis(t);
  const keyPrefix = `test-${crypto.randomUUID()}:`;
  const services = memoryServices(membersNamed(['하늘', '바다']));
  const processes = [await startProcessLike(t, { redisUrl: redis.url, keyPrefix, services }), await startProcessLike(t, { redisUrl: redis.url, keyPrefix, services })];
  const players = [
    await TestPlayer.connect(processes[0].url, '하늘', ['websocket']),
    await TestPlayer.connect(processes[1].url, '바다', ['websocket']),
  ];
  t.after(() => players.forEach((p) => p.close()));
  await enterAll(players);

  // Both processes live on this thread: both are stuck at once, twice as long as a lease lasts.
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, LEASE.ttlMs * 2);
  // Several rounds of looking for processes that went away.
  await sleep(LEASE.sweepMs * 4);

  assert.equal((await redis.client.keys(`${keyPrefix}proc:*`)).length, 2);
  assert.equal(await redis.client.zCard(`${keyPrefix}lobby`), 2);
  for (const p of players) await assert.rejects(p.waitFor('wrL', () => true, 200), /no "wrL"/);
  for (const p of players) p.close();
  await Promise.all(processes.map((p) => p.close()));
});

// The realtime server's behaviour tests once more, with its state in Redis (the harness reads
// BRIGHTLEAF_TEST_REDIS_URL): the server of several processes keeps every rule of the server on
// its own.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { startProcess } from './testProcess.js';
import { startRedis } from './realtime/cluster.js';

const FILES = ['realtime-lobby', 'realtime-matching', 'realtime-invitations', 'realtime-race', 'realtime-malformed'].map((name) =>
  fileURLToPath(new URL(`./${name}.test.js`, import.meta.url)),
);

test('the realtime behaviour tests pass on the state in Redis', async (t) => {
  const redis = await startRedis(t);
  // A test runner of its own, not a child of this one's.
  const env = { ...process.env };
  delete env.NODE_TEST_CONTEXT;
  const args = ['--test', '--test-reporter=tap', '--test-concurrency=2', '--test-force-exit', ...FILES];
  const run = startProcess(t, process.execPath, args, { env: { ...env, BRIGHTLEAF_TEST_REDIS_URL: redis.url } });
  const { code, stdout } = await run.exited;
  const failures = stdout.split('\n').filter((line) => /^\s*not ok/.test(line));
  assert.equal(code, 0, `${failures.join('\n')}\n${stdout.slice(-4000)}`);
  assert.match(stdout, /# pass [1-9]/);
});

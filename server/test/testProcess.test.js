// The helper that starts processes for tests: whatever the process does, it is gone when its
// test ends, and one that stops at the end of its input is let do so.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { startProcess } from './testProcess.js';

const CASES = [
  {
    what: 'stops at the end of its input',
    program: "process.stdin.on('end', () => process.exit(0)); process.stdin.resume(); console.log('up')",
    ends: { code: 0, signal: null },
  },
  {
    what: 'ignores its input and SIGTERM',
    program: "process.on('SIGTERM', () => {}); setInterval(() => {}, 1000); console.log('up')",
    ends: { code: null, signal: 'SIGKILL' },
  },
];

for (const { what, program, ends } of CASES) {
  test(`a process that ${what} is gone when its test ends`, async (t) => {
    let run;
    await t.test('the test that starts it', async (inner) => {
      run = startProcess(inner, process.execPath, ['-e', program], { graceMs: 300 });
      await run.waitForLine(/^up$/, 20000);
    });
    const { code, signal } = await run.exited;
    assert.deepEqual({ code, signal }, ends);
    assert.throws(() => process.kill(-run.child.pid, 0), { code: 'ESRCH' }, 'nothing is left in its group');
  });
}

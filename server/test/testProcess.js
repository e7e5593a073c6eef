// A process a test starts (the dev stack, a peer), gone when the test ends whatever happened.
//
// It runs in a process group of its own with a standard input pipe that this test file holds.
// When the test ends its input is closed, then the group gets SIGTERM and, after a grace,
// SIGKILL; its output streams are let go, so that nothing it started can keep the test file
// running by holding them. Should the test file itself die, the closed pipe is the process's
// sign to stop (the dev stack's --stop-on-stdin-close), and on a normal exit of the test file
// any group still alive is killed.
import { spawn } from 'node:child_process';

const INPUT_GRACE_MS = 250;

const liveGroups = new Set();
process.on('exit', () => {
  for (const pgid of liveGroups) signalGroup(pgid, 'SIGKILL');
});

function signalGroup(pgid, signal) {
  try {
    process.kill(-pgid, signal);
    return true;
  } catch {
    return false; // nobody left in the group
  }
}

const groupAlive = (pgid) => signalGroup(pgid, 0);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// → true once `promise` settled within `ms`.
async function settlesWithin(promise, ms) {
  let timer;
  const timeUp = new Promise((resolve) => (timer = setTimeout(() => resolve(false), ms)));
  try {
    return await Promise.race([promise.then(() => true), timeUp]);
  } finally {
    clearTimeout(timer);
  }
}

/**
 * Starts `command args` for the test `t`; `graceMs` is how long it may take to stop on SIGTERM.
 * → { child, exited, closeInput(), signal(name), stdout(), stderr(), waitForLine(pattern, ms), stop() }
 * `exited` resolves with { code, signal, stdout, stderr } when the process itself has exited.
 */
export function startProcess(t, command, args, { cwd, env, graceMs = 5000 } = {}) {
  const child = spawn(command, args, { cwd, env, detached: true, stdio: ['pipe', 'pipe', 'pipe'] });
  const pgid = child.pid;
  let stdout = '';
  let stderr = '';
  let hasExited = false;
  child.stdout.setEncoding('utf8');
  child.stderr.setEncoding('utf8');
  child.stdout.on('data', (d) => (stdout += d));
  child.stderr.on('data', (d) => (stderr += d));
  // A process that is already gone when we write or close its input is no fault of the test.
  child.stdin.on('error', () => {});
  const exited = new Promise((resolve) => {
    child.on('error', (error) => {
      if (child.pid !== undefined) return; // a signal that could not be sent
      hasExited = true;
      stderr += `could not start ${command}: ${error.message}\n`;
      resolve({ code: null, signal: null, stdout, stderr });
    });
    child.once('exit', (code, signal) => {
      hasExited = true;
      resolve({ code, signal, stdout, stderr });
    });
  });
  if (pgid !== undefined) liveGroups.add(pgid);

  const closeInput = () => child.stdin.destroy();

  async function stop() {
    closeInput();
    if (pgid !== undefined) {
      if (!(await settlesWithin(exited, INPUT_GRACE_MS))) signalGroup(pgid, 'SIGTERM');
      // Whatever the leader started may still be closing; it gets the same grace.
      const deadline = Date.now() + graceMs;
      while ((!hasExited || groupAlive(pgid)) && Date.now() < deadline) await sleep(20);
      signalGroup(pgid, 'SIGKILL');
      await exited;
      liveGroups.delete(pgid);
    }
    child.stdout.destroy();
    child.stderr.destroy();
  }
  t.after(stop);

  // The first line of standard output that matches `pattern`, as its match; rejects when the
  // process exits first or `ms` pass.
  function waitForLine(pattern, ms) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => finish(new Error(`no line like ${pattern} within ${ms} ms: ${stderr}`)), ms);
      const look = () => {
        for (const line of stdout.split('\n').slice(0, -1)) {
          const match = pattern.exec(line);
          if (match) return finish(null, match);
        }
      };
      const finish = (error, match) => {
        clearTimeout(timer);
        child.stdout.off('data', look);
        if (error) reject(error);
        else resolve(match);
      };
      child.stdout.on('data', look);
      exited.then((r) => finish(new Error(`${command} exited (${r.code ?? r.signal}) first: ${r.stderr}`)));
      look();
    });
  }

  return {
    child,
    exited,
    closeInput,
    signal: (name) => child.kill(name),
    stdout: () => stdout,
    stderr: () => stderr,
    waitForLine,
    stop,
  };
}

// node src/index.js [--host H] [--http-port N] [--realtime-a-port N] [--realtime-b-port N]
//                   [--data-dir DIR] [--settings FILE] [--redis-url URL]
//                   [--realtime-workers N] [--stop-on-stdin-close]
// Prints one line "listening http=N realtime-a=N realtime-b=N" once everything
// listens, and stops cleanly on SIGTERM or SIGINT. With --stop-on-stdin-close it
// also stops when its standard input ends: a script or test that starts it holds
// the other end of that pipe, so the server goes when its starter goes, however
// the starter ends.
import { fileURLToPath } from 'node:url';
import { parseArguments, USAGE } from './cli.js';
import { startStack } from './stack.js';

const DEFAULTS = {
  host: '127.0.0.1',
  httpPort: 8080,
  realtimeAPort: 3000,
  realtimeBPort: 3001,
  dataDir: fileURLToPath(new URL('../.data', import.meta.url)),
};

const parsed = parseArguments(process.argv.slice(2), DEFAULTS);
if (!parsed.ok) {
  process.stderr.write(`${parsed.error}\n${USAGE}\n`);
  process.exit(2);
}

let stack;
try {
  stack = await startStack(parsed.options);
} catch (err) {
  process.stderr.write(`the dev stack did not start: ${err.message}\n`);
  process.exit(1);
}
// A close that hangs must not keep a script waiting for ever.
const STOP_GRACE_MS = 5000;

let stopping = false;
let signalled = false;
async function stop(reason, { bySignal = false } = {}) {
  if (stopping) {
    // A second signal is somebody who does not want to wait; a signal after the
    // input ended is only the starter making sure.
    if (bySignal && signalled) {
      process.stderr.write(`${reason} again: exiting at once\n`);
      process.exit(1);
    }
    signalled ||= bySignal;
    return;
  }
  stopping = true;
  signalled = bySignal;
  process.stderr.write(`${reason}: stopping the dev stack\n`);
  setTimeout(() => {
    process.stderr.write(`the dev stack did not stop within ${STOP_GRACE_MS} ms; exiting\n`);
    process.exit(1);
  }, STOP_GRACE_MS).unref();
  let status = 0;
  try {
    await stack.close();
  } catch (err) {
    process.stderr.write(`stopping failed: ${err.stack ?? err}\n`);
    status = 1;
  }
  // Everything is closed; a timer left behind by a client library must not keep us up.
  process.exit(status);
}
process.on('SIGTERM', () => stop('SIGTERM', { bySignal: true }));
process.on('SIGINT', () => stop('SIGINT', { bySignal: true }));
if (parsed.options.stopOnStdinClose) {
  const inputEnded = () => stop('standard input closed');
  process.stdin.on('end', inputEnded);
  process.stdin.on('close', inputEnded);
  process.stdin.on('error', inputEnded);
  process.stdin.resume();
}

// Only now: a starter may signal the moment it reads this line.
const { ports } = stack;
process.stdout.write(`listening http=${ports.http} realtime-a=${ports.realtimeA} realtime-b=${ports.realtimeB}\n`);

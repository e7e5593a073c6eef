// npm start -- [--host H] [--http-port N] [--realtime-a-port N] [--realtime-b-port N]
//              [--data-dir DIR] [--settings FILE]
// Prints one line "listening http=N realtime-a=N realtime-b=N" once everything
// listens, and stops cleanly on SIGTERM or SIGINT.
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
const { ports } = stack;
process.stdout.write(`listening http=${ports.http} realtime-a=${ports.realtimeA} realtime-b=${ports.realtimeB}\n`);

// A close that hangs must not keep a script waiting for ever.
const STOP_GRACE_MS = 5000;

let stopping = false;
async function stop(signal) {
  if (stopping) {
    process.stderr.write(`${signal} again: exiting at once\n`);
    process.exit(1);
  }
  stopping = true;
  process.stderr.write(`${signal}: stopping the dev stack\n`);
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
// Under `npm start` the signal goes to npm, which does not always pass it on:
// when the process that started us is gone, stop as if told to.
if (process.env.npm_lifecycle_event) {
  const parent = process.ppid;
  setInterval(() => {
    if (process.ppid !== parent) stop('the npm process exited');
  }, 250).unref();
}
process.on('SIGTERM', () => stop('SIGTERM'));
process.on('SIGINT', () => stop('SIGINT'));

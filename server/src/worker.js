// One realtime worker of the dev stack (see cluster.js): a socket.io server on the connections
// the primary hands over, on the state shared through Redis, reaching members and questions in
// the primary's SQLite file. It stops when the primary asks, on SIGTERM or SIGINT, and when the
// primary goes away.
import http from 'node:http';
import { setupWorker } from '@socket.io/sticky';
import { loadCatalogue } from './catalogue.js';
import { openDatabase } from './db.js';
import { WORKER_OPTIONS_ENV } from './cluster.js';
import { sendJson } from './http/reply.js';
import { createLog } from './log.js';
import { createMemberStore } from './members.js';
import { attachSharedRealtime } from './realtime/sharedServer.js';
import { Result } from './results.js';
import { createServices } from './services.js';

const STOP_GRACE_MS = 3000;
const options = JSON.parse(process.env[WORKER_OPTIONS_ENV]);
const log = createLog(`realtime worker ${process.pid}`, { quiet: options.quiet });

const db = openDatabase(options.dataDir);
let realtime = null;
let stopping = false;

async function stop(status = 0) {
  if (stopping) return;
  stopping = true;
  setTimeout(() => process.exit(1), STOP_GRACE_MS).unref();
  try {
    await realtime?.close();
  } catch (error) {
    log.error(`stopping failed: ${error?.stack ?? error}`);
    status = 1;
  }
  db.close();
  process.exit(status);
}

process.on('message', (message) => {
  if (message?.type === 'stop') stop();
});
process.on('disconnect', () => stop());
process.on('SIGTERM', () => stop());
process.on('SIGINT', () => stop());

try {
  const catalogue = loadCatalogue(db, options.catalogueFile);
  const members = createMemberStore(db, { startingCoins: options.settings.startingCoins });
  const server = http.createServer((req, res) => sendJson(res, 404, { result: Result.NOT_FOUND, message: 'not found' }));
  realtime = await attachSharedRealtime({
    servers: [server],
    services: createServices({ catalogue, members }),
    settings: options.settings.realtime ?? {},
    log,
    redisUrl: options.redisUrl,
  });
  setupWorker(realtime.ios[0]);
  process.send({ type: 'ready' });
} catch (error) {
  log.error(`the realtime worker did not start: ${error?.message ?? error}`);
  await stop(1);
}

// Several realtime processes behind the two realtime addresses: the dev stack's process stays the
// primary (the game server and its database) and listens on both addresses; each connection is
// handed to a worker (src/worker.js) as the socket.io documentation describes for Node's cluster,
// sticky by session id so that a polling client's requests all reach the worker that holds its
// session (handOff.js). The workers share their state through Redis and open the same SQLite file (WAL) for
// members, coins and questions.
import cluster from 'node:cluster';
import { fileURLToPath } from 'node:url';
import { handConnectionsToWorkers } from './handOff.js';

const WORKER_ENTRY = fileURLToPath(new URL('./worker.js', import.meta.url));
export const WORKER_OPTIONS_ENV = 'BRIGHTLEAF_REALTIME_WORKER';
// A worker that does not stop on request within this long is killed.
const WORKER_STOP_MS = 4000;
// A worker that dies is replaced after this pause, so that one failing at start (Redis gone)
// does not spin.
const RESTART_PAUSE_MS = 1000;

function waitForReady(worker) {
  return new Promise((resolve, reject) => {
    const onMessage = (message) => {
      if (message?.type !== 'ready') return;
      cleanUp();
      resolve();
    };
    const onExit = (code, signal) => {
      cleanUp();
      reject(new Error(`a realtime worker exited before it was ready (${code ?? signal})`));
    };
    const cleanUp = () => {
      worker.off('message', onMessage);
      worker.off('exit', onExit);
    };
    worker.on('message', onMessage);
    worker.on('exit', onExit);
  });
}

function stopWorker(worker) {
  return new Promise((resolve) => {
    if (worker.isDead()) return resolve();
    const timer = setTimeout(() => worker.process.kill('SIGKILL'), WORKER_STOP_MS);
    worker.once('exit', () => {
      clearTimeout(timer);
      resolve();
    });
    worker.send({ type: 'stop' }, () => {});
  });
}

/**
 * servers: the primary's two realtime http servers (not listening yet, without a request
 * handler of their own). → { close() }, once every worker is ready.
 * A worker that dies while the stack runs is replaced; its players got their close when it went.
 */
export async function startRealtimeWorkers({ servers, count, workerOptions, log }) {
  for (const server of servers) handConnectionsToWorkers(server);
  cluster.setupPrimary({ exec: WORKER_ENTRY, args: [] });
  const env = { [WORKER_OPTIONS_ENV]: JSON.stringify(workerOptions) };
  let stopping = false;
  const fork = () => {
    const worker = cluster.fork(env);
    worker.on('exit', (code, signal) => {
      if (stopping) return;
      log.warn(`realtime worker ${worker.process.pid} exited (${code ?? signal}); starting another`);
      setTimeout(() => {
        if (!stopping) fork();
      }, RESTART_PAUSE_MS).unref();
    });
    return worker;
  };
  const first = Array.from({ length: count }, fork);
  try {
    await Promise.all(first.map(waitForReady));
  } catch (error) {
    stopping = true;
    await Promise.all(Object.values(cluster.workers).map(stopWorker));
    throw error;
  }
  log.info(`${count} realtime workers: ${first.map((w) => w.process.pid).join(', ')}`);
  return {
    async close() {
      stopping = true;
      await Promise.all(Object.values(cluster.workers).map(stopWorker));
      // The connections went with the workers. A server that handed sockets on waits in close()
      // for its workers to report them closed, which a worker that has exited never does: stop
      // listening without waiting.
      for (const server of servers) {
        server.close();
        server.closeAllConnections();
      }
    },
  };
}

// The whole dev stack in one process: the game server and the two realtime
// addresses, on one SQLite database. startStack resolves once all three listen.
import http from 'node:http';
import { fileURLToPath } from 'node:url';
import { loadCatalogue } from './catalogue.js';
import { openDatabase } from './db.js';
import { accountRoutes } from './endpoints/account.js';
import { offerwallRoutes } from './endpoints/offerwall.js';
import { startupRoutes } from './endpoints/startup.js';
import { storeRoutes } from './endpoints/store.js';
import { createGameServer } from './http/gameServer.js';
import { sendJson } from './http/reply.js';
import { createLog } from './log.js';
import { createMemberStore } from './members.js';
import { createOfferClaims } from './offerClaims.js';
import { createStoreOrders } from './storeOrders.js';
import { loadPromotions } from './promotions.js';
import { startRealtimeWorkers } from './cluster.js';
import { attachRealtime } from './realtime/index.js';
import { attachSharedRealtime } from './realtime/sharedServer.js';
import { Result } from './results.js';
import { createServices } from './services.js';
import { loadSettings } from './settings.js';

function listen(server, port, host) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      server.off('error', reject);
      resolve(server.address().port);
    });
  });
}

function closeServer(server) {
  return new Promise((resolve) => {
    if (!server.listening) return resolve();
    server.close(() => resolve());
    server.closeAllConnections();
  });
}

function urlHost(host) {
  if (host === '0.0.0.0' || host === '') return '127.0.0.1';
  if (host === '::') return '[::1]';
  return host.includes(':') ? `[${host}]` : host;
}

// Socket.IO takes its own path; every other request on a realtime port gets a 404
// instead of hanging.
function createRealtimeHttpServer() {
  return http.createServer((req, res) => sendJson(res, 404, { result: Result.NOT_FOUND, message: 'not found' }));
}

// The realtime server: in this process on its own (the default), in this process on the state
// shared through Redis with other processes (a Redis URL), or in workers behind these two
// addresses (a number of workers, which share their state through Redis).
async function startRealtime({ options, settings, services, servers, log }) {
  const redisUrl = options.redisUrl || settings.redisUrl || '';
  const workers = options.realtimeWorkers ?? 0;
  const realtimeLog = log.child('realtime');
  if (workers > 0) {
    if (!redisUrl) throw new Error('realtime workers need a Redis URL (--redis-url or the redisUrl setting)');
    const catalogueFile = options.catalogueFile instanceof URL ? fileURLToPath(options.catalogueFile) : options.catalogueFile;
    return startRealtimeWorkers({
      servers,
      count: workers,
      workerOptions: { dataDir: options.dataDir, settings, redisUrl, catalogueFile, quiet: options.quiet },
      log: realtimeLog,
    });
  }
  const attach = { servers, services, settings: settings.realtime ?? {}, log: realtimeLog };
  return redisUrl ? attachSharedRealtime({ ...attach, redisUrl }) : attachRealtime(attach);
}

/**
 * options: { host, httpPort, realtimeAPort, realtimeBPort, dataDir, settingsFile,
 *            settings (already loaded, instead of settingsFile), realtime (false: leave it out),
 *            redisUrl, realtimeWorkers, quiet }
 * → { ports: { http, realtimeA, realtimeB }, baseUrl, services, settings, close() }
 */
export async function startStack(options) {
  const host = options.host ?? '127.0.0.1';
  const log = createLog('', { quiet: options.quiet });
  const settings = options.settings ?? loadSettings(options.settingsFile);
  const db = openDatabase(options.dataDir);
  const servers = [];
  let realtime = null;
  try {
    const catalogue = loadCatalogue(db, options.catalogueFile);
    const promotions = loadPromotions(options.promotionsFile);
    const members = createMemberStore(db, { startingCoins: settings.startingCoins });
    const offerClaims = createOfferClaims(db);
    const storeOrders = createStoreOrders(db);
    const services = createServices({ catalogue, members });

    let baseUrl = settings.publicUrl;
    const pictureUrl = (name) => `${baseUrl}images/${name}`;
    const context = { settings, members, catalogue, promotions, offerClaims, storeOrders, pictureUrl };
    const routes = new Map(
      Object.entries({ ...startupRoutes(context), ...accountRoutes(context), ...offerwallRoutes(context), ...storeRoutes(context) }),
    );
    const game = createGameServer({ routes, pictures: promotions.pictures, log: log.child('game') });
    // With workers, the primary only hands each connection on; the workers answer every request.
    const withWorkers = options.realtime !== false && (options.realtimeWorkers ?? 0) > 0;
    const realtimeA = withWorkers ? http.createServer() : createRealtimeHttpServer();
    const realtimeB = withWorkers ? http.createServer() : createRealtimeHttpServer();
    servers.push(game, realtimeA, realtimeB);

    if (options.realtime !== false) {
      realtime = await startRealtime({ options, settings, services, servers: [realtimeA, realtimeB], log });
    }

    const ports = {
      http: await listen(game, options.httpPort ?? 8080, host),
      realtimeA: await listen(realtimeA, options.realtimeAPort ?? 3000, host),
      realtimeB: await listen(realtimeB, options.realtimeBPort ?? 3001, host),
    };
    if (!baseUrl) baseUrl = `http://${urlHost(host)}:${ports.http}/`;
    log.info(`game server at ${baseUrl}, ${catalogue.stageCount} stages, data in ${options.dataDir}`);

    let closing = null;
    const close = () => {
      closing ??= (async () => {
        if (realtime) await realtime.close();
        await Promise.all(servers.map(closeServer));
        db.close();
      })();
      return closing;
    };
    return { ports, baseUrl, services, settings, close };
  } catch (err) {
    if (realtime) await realtime.close().catch(() => {});
    await Promise.all(servers.map(closeServer));
    db.close();
    throw err;
  }
}

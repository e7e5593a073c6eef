// The realtime server as one of several processes that share one Redis: the same events and rules
// as the server on its own (index.js), with the state in Redis (redisState.js) and every message
// carried through Redis (the relay and the socket.io Redis adapter), so that players on different
// processes, or on the two addresses of one, share one waiting room and one set of matches.

import os from 'node:os';
import { createClient } from 'redis';
import { createAdapter } from '@socket.io/redis-adapter';
import { Server } from 'socket.io';
import { createContext, makeLogger } from './context.js';
import { RedisState } from './redisState.js';
import { onConnection, answerOtherPaths } from './connection.js';
import { onQuestionWonHere } from './bots.js';
import { leaveEverything } from './departure.js';
import { holdLease } from './leases.js';
import { batchWritesPerTurn } from './writeBatching.js';
import { createRelay } from './relay.js';
import { createLobbyFeed } from './lobbyFeed.js';
import { LOBBY_ROOM } from './deliver.js';

const DEFAULT_KEY_PREFIX = 'brightleaf:';
// What other processes send arrives one broadcast a turn: a socket written to less than this
// long ago waits for the rest of it, so that it gets a write with several (writeBatching.js).
const WRITE_SPACING_MS = 16;
// A close that cannot reach Redis any more must not hold the process up.
const CLOSE_STATE_MS = 2000;
// Connecting at start gives up after this many refusals, so that a wrong URL stops the start-up;
// once running, a connection lost is tried again for as long as it takes.
const START_ATTEMPTS = 5;

function redisClient(url) {
  let connected = false;
  const client = createClient({
    url,
    socket: {
      connectTimeout: 5000,
      reconnectStrategy: (attempt, error) => (!connected && attempt >= START_ATTEMPTS ? error : Math.min(50 * 2 ** attempt, 2000)),
    },
  });
  client.once('ready', () => (connected = true));
  return client;
}

async function connectRedis(client, log) {
  client.on('error', (error) => log.error(`redis: ${error?.message ?? error}`));
  await client.connect();
  return client;
}

// The address without the user and password a URL may carry.
const redisAddress = (url) => new URL(url).host;

function within(promise, ms) {
  let timer;
  return Promise.race([promise, new Promise((resolve) => (timer = setTimeout(resolve, ms)))]).finally(() => clearTimeout(timer));
}

/**
 * Attach before the servers listen: { servers, services, settings, log, redisUrl, keyPrefix }.
 * → { proc, ios, close() }. close(): this process's players leave whatever they were in (the
 * others hear it as from a lost connection), its lease is given up so that another process takes
 * its matches over at once, and every connection and timer ends.
 */
export async function attachSharedRealtime({ servers, services, settings, log, redisUrl, keyPrefix = DEFAULT_KEY_PREFIX }) {
  const logger = makeLogger(log);
  const main = await connectRedis(redisClient(redisUrl), logger);
  const clients = [main];
  const batches = [];
  const proc = `${os.hostname()}:${process.pid}:${Math.random().toString(36).slice(2, 8)}`;
  const state = new RedisState(main, { prefix: keyPrefix });
  const ctx = createContext({ services, settings, log, state, proc, shared: true });
  try {
    for (const httpServer of servers) {
      answerOtherPaths(httpServer);
      const io = new Server(httpServer, { serveClient: false });
      batches.push(batchWritesPerTurn(io.engine, { spacingMs: WRITE_SPACING_MS, beforeWrite: () => ctx.points.flush() }));
      const pub = await connectRedis(main.duplicate(), logger);
      const sub = await connectRedis(main.duplicate(), logger);
      clients.push(pub, sub);
      io.adapter(createAdapter(pub, sub, { key: `${keyPrefix}socket.io` }));
      io.on('connection', (socket) => onConnection(ctx, socket));
      ctx.ios.push(io);
      const lobbyFeed = createLobbyFeed(io, { room: LOBBY_ROOM, beforeWrite: () => ctx.points.flush() });
      ctx.lobbyFeeds.push(lobbyFeed);
      // The first server's clients carry the relay's messages, as they carry its adapter's.
      ctx.relay ??= createRelay({
        pub,
        proc,
        channelOf: (to) => `${keyPrefix}relay:${to}`,
        lobbyChannel: `${keyPrefix}lobbyfeed`,
        procOf: (sid) => ctx.state.procOf(sid),
        viaAdapter: (sids, event, payload) => ctx.io.to(sids).emit(event, payload),
        beforePublish: () => ctx.points.flush(),
        log: logger,
      });
      await ctx.relay.listen(
        sub,
        (sid, event, payload) => {
          const socket = io.sockets.sockets.get(sid);
          if (socket?.connected) socket.emit(event, payload);
        },
        lobbyFeed,
      );
    }
  } catch (error) {
    await Promise.all(clients.map((c) => c.disconnect().catch(() => {})));
    throw error;
  }
  // One server sends for all: the adapter carries its messages to every server, this process's
  // other address included, and brings it theirs.
  ctx.io = ctx.ios[0];
  ctx.io.on('questionWon', (id, next, winner) => onQuestionWonHere(ctx, id, next, winner));
  const releaseLease = await holdLease(ctx, { redisUrl });
  logger.info(`realtime process ${proc} on Redis at ${redisAddress(redisUrl)}`);

  async function leaveState() {
    const sockets = [...ctx.sockets.values()];
    await Promise.all(sockets.map((s) => s.data.queue));
    for (const socket of sockets) {
      if (socket.data.player) await leaveEverything(ctx, socket.data.player);
    }
    // What they were told goes before the connections close.
    ctx.relay.flush();
    await ctx.state.setConnectionCount(ctx.proc, 0);
    await releaseLease();
  }

  let closing = null;
  return {
    proc,
    ios: ctx.ios,
    close() {
      closing ??= (async () => {
        ctx.closed = true;
        ctx.timers.clear();
        await within(
          leaveState().catch((error) => logger.error(`leaving the shared state: ${error?.message ?? error}`)),
          CLOSE_STATE_MS,
        );
        ctx.points.flush();
        for (const feed of ctx.lobbyFeeds) feed.flushAll();
        // This process's own connections, not every process's through the adapter.
        for (const socket of [...ctx.sockets.values()]) socket.disconnect(true);
        // The goodbyes leave before the connections close.
        await Promise.all(batches.map((b) => b.drain()));
        for (const io of ctx.ios) io.engine.close();
        // Replies still on their way are waited for, a Redis that is gone is not.
        await Promise.all(
          clients.map((c) => within(c.quit(), CLOSE_STATE_MS).catch(() => {}).then(() => c.isOpen && c.disconnect().catch(() => {}))),
        );
      })();
      return closing;
    },
  };
}

// The realtime server as one of several processes that share one Redis: the same events and rules
// as the in-process server (../index.js), with the state in Redis (store.js) and every message
// carried by the socket.io Redis adapter, so that players on different processes, or on the two
// addresses of one, share one waiting room and one set of matches.
//
// Each connection's events are handled one after another, in the order they arrived, though
// every step waits on Redis.

import os from 'node:os';
import { createClient } from 'redis';
import { createAdapter } from '@socket.io/redis-adapter';
import { Server } from 'socket.io';
import { answerOtherPaths } from '../index.js';
import { resolveSettings } from '../settings.js';
import { Timers } from '../timers.js';
import { SharedState } from './store.js';
import { enterWaitingRoom, lobbyChat } from './lobby.js';
import { joinMatching, cancelMatching } from './matching.js';
import { invite, acceptInvitation, declineInvitation } from './invitations.js';
import { word, matchChat, answerView, leaveMatch } from './game.js';
import { onQuestionWon } from './bots.js';
import { leaveEverything } from './departure.js';
import { holdLease } from './leases.js';

const PLAYER_EVENTS = {
  wrM: lobbyChat,
  joinGameRoom: joinMatching,
  cancelMatching,
  fI: invite,
  fIY: acceptInvitation,
  fIC: declineInvitation,
  gM: word,
  gC: matchChat,
  gA: answerView,
  eG: leaveMatch,
  eR: leaveMatch,
};

function makeLogger(log) {
  if (typeof log === 'function') return { info: log, warn: log, error: log };
  const quiet = () => {};
  return {
    info: typeof log?.info === 'function' ? log.info.bind(log) : quiet,
    warn: typeof log?.warn === 'function' ? log.warn.bind(log) : quiet,
    error: typeof log?.error === 'function' ? log.error.bind(log) : quiet,
  };
}

async function connectRedis(url, log) {
  const client = createClient({ url });
  client.on('error', (error) => log.error(`redis: ${error?.message ?? error}`));
  await client.connect();
  return client;
}

// Runs one event of a connection after the ones before it; a failure is logged and ends there.
function inOrder(ctx, socket, name, fn) {
  socket.data.queue = (socket.data.queue ?? Promise.resolve()).then(fn).catch((error) => {
    ctx.log.error(`"${name}" failed: ${error?.stack ?? error}`);
  });
  return socket.data.queue;
}

function onConnection(ctx, socket) {
  if (ctx.closed) {
    socket.disconnect(true);
    return;
  }
  ctx.sockets.set(socket.id, socket);
  inOrder(ctx, socket, 'connection', () => ctx.store.countConnection(ctx.proc, 1));
  socket.onAny((name, arg) => {
    if (ctx.closed) return;
    inOrder(ctx, socket, name, async () => {
      if (ctx.closed) return;
      if (name === 'waitingRoom') return enterWaitingRoom(ctx, socket, arg);
      const handler = Object.hasOwn(PLAYER_EVENTS, name) ? PLAYER_EVENTS[name] : null;
      const player = socket.data.player;
      if (handler && player) await handler(ctx, player, arg);
    });
  });
  socket.on('disconnect', () => {
    ctx.sockets.delete(socket.id);
    // On close, the process takes its players out itself before it cuts them off.
    if (ctx.closed) return;
    inOrder(ctx, socket, 'disconnect', async () => {
      await ctx.store.countConnection(ctx.proc, -1);
      const player = socket.data.player;
      if (player) await leaveEverything(ctx, player);
    });
  });
}

/**
 * Attach before the servers listen: { servers, services, settings, log, redisUrl, keyPrefix }.
 * → { close() }: this process's players leave whatever they were in (the others hear it as from a
 * lost connection), its lease is given up so that another process takes its matches over, and
 * every connection and timer ends.
 */
export async function attachSharedRealtime({ servers, services, settings, log, redisUrl, keyPrefix = 'brightleaf:' }) {
  const logger = makeLogger(log);
  const clients = [await connectRedis(redisUrl, logger)];
  const ctx = {
    services,
    settings: resolveSettings(settings),
    log: logger,
    store: new SharedState(clients[0], { prefix: keyPrefix }),
    timers: new Timers((error) => logger.error(`timer failed: ${error?.stack ?? error}`)),
    random: Math.random,
    now: () => performance.now() / 1000,
    proc: `${os.hostname()}:${process.pid}:${Math.random().toString(36).slice(2, 8)}`,
    sockets: new Map(), // the connections on this process, by socket id
    botTimers: new Map(), // match id -> the timers of the bots of a match this process owns
    matchingTimer: null,
    closed: false,
    io: null,
  };
  const ios = [];
  for (const httpServer of servers) {
    answerOtherPaths(httpServer);
    const io = new Server(httpServer, { serveClient: false });
    const pub = clients[0].duplicate();
    const sub = clients[0].duplicate();
    for (const c of [pub, sub]) c.on('error', (error) => logger.error(`redis: ${error?.message ?? error}`));
    await Promise.all([pub.connect(), sub.connect()]);
    clients.push(pub, sub);
    io.adapter(createAdapter(pub, sub, { key: `${keyPrefix}socket.io` }));
    io.on('connection', (socket) => onConnection(ctx, socket));
    ios.push(io);
  }
  // One server sends for all: the adapter carries its messages to every server, this process's
  // other address included, and brings it theirs.
  ctx.io = ios[0];
  ctx.io.on('questionWon', (id, next, winner) => onQuestionWon(ctx, id, next, winner, { fromPeer: true }));
  const releaseLease = await holdLease(ctx);
  logger.info(`realtime process ${ctx.proc} on ${redisUrl}`);

  let closing = null;
  return {
    proc: ctx.proc,
    ios,
    close() {
      closing ??= (async () => {
        ctx.closed = true;
        ctx.timers.clear();
        const sockets = [...ctx.sockets.values()];
        await Promise.all(sockets.map((s) => s.data.queue));
        for (const socket of sockets) {
          const player = socket.data.player;
          if (player) await leaveEverything(ctx, player).catch((error) => logger.error(`leaving: ${error?.message ?? error}`));
        }
        await ctx.store.countConnection(ctx.proc, -sockets.length).catch(() => {});
        await releaseLease().catch(() => {});
        for (const io of ios) {
          io.disconnectSockets(true);
          io.engine.close();
        }
        await Promise.all(clients.map((c) => c.quit().catch(() => {})));
      })();
      return closing;
    },
  };
}

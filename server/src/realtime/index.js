// The dev realtime server: one socket.io server on each of the game's two realtime addresses,
// sharing one waiting room and one set of matches. The events are listed in README.md. This is
// the server on its own, its state in memory; sharedServer.js is the same server as one of
// several processes on one Redis.

import { Server } from 'socket.io';
import { createContext } from './context.js';
import { MemoryState } from './memoryState.js';
import { onConnection, answerOtherPaths } from './connection.js';
import { batchWritesPerTurn } from './writeBatching.js';
import { createLobbyFeed } from './lobbyFeed.js';
import { LOBBY_ROOM } from './deliver.js';

const PROC = 'this process';

// Attach before the servers listen. close() ends every realtime connection and timer; the http
// servers stay open for their owner to close.
export function attachRealtime({ servers, services, settings, log }) {
  const state = new MemoryState({ now: () => performance.now() / 1000 });
  const ctx = createContext({ services, settings, log, state, proc: PROC });
  const batches = [];
  ctx.ios = servers.map((httpServer) => {
    answerOtherPaths(httpServer);
    const io = new Server(httpServer, { serveClient: false });
    batches.push(batchWritesPerTurn(io.engine, { beforeWrite: () => ctx.points.flush() }));
    ctx.lobbyFeeds.push(createLobbyFeed(io, { room: LOBBY_ROOM, beforeWrite: () => ctx.points.flush() }));
    io.on('connection', (socket) => onConnection(ctx, socket));
    return io;
  });
  ctx.io = ctx.ios[0] ?? null;
  return {
    async close() {
      if (ctx.closed) return;
      ctx.closed = true;
      ctx.timers.clear();
      ctx.points.flush();
      for (const feed of ctx.lobbyFeeds) feed.flushAll();
      for (const io of ctx.ios) io.disconnectSockets(true);
      // The goodbyes leave before the connections close.
      await Promise.all(batches.map((b) => b.drain()));
      for (const io of ctx.ios) io.engine.close();
    },
  };
}

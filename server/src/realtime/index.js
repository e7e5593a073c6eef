// The dev realtime server: one socket.io server on each of the game's two realtime addresses,
// sharing one waiting room and one set of matches. The events are listed in README.md.

import { Server } from 'socket.io';
import { createContext } from './context.js';
import { enterWaitingRoom, lobbyChat, leaveLobby } from './lobby.js';
import { joinMatching, cancelMatching, leaveQueue } from './matching.js';
import { invite, acceptInvitation, declineInvitation, dropInvitationsOf } from './invitations.js';
import { word, matchChat, answerView, leaveMatch } from './game.js';
import { batchWritesPerTurn } from './writeBatching.js';

// Events of a player who has entered the waiting room. Each gets the payload as it arrived.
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

function guarded(ctx, name, fn) {
  try {
    fn();
  } catch (error) {
    // A fault in one handler must not take the server, or anybody else's game, down with it.
    ctx.log.error(`"${name}" failed: ${error?.stack ?? error}`);
  }
}

function leaveEverything(ctx, player) {
  dropInvitationsOf(ctx, player);
  leaveQueue(ctx, player);
  leaveLobby(ctx, player);
  leaveMatch(ctx, player);
  ctx.state.release(player);
}

function onConnection(ctx, socket) {
  if (ctx.closed) {
    socket.disconnect(true);
    return;
  }
  ctx.state.addConnection();
  socket.onAny((name, arg) => {
    if (ctx.closed) return;
    guarded(ctx, name, () => {
      if (name === 'waitingRoom') {
        enterWaitingRoom(ctx, socket, arg);
        return;
      }
      const handler = Object.hasOwn(PLAYER_EVENTS, name) ? PLAYER_EVENTS[name] : null;
      const player = socket.data.player;
      if (handler && player) handler(ctx, player, arg);
    });
  });
  socket.on('disconnect', () => {
    ctx.state.removeConnection();
    if (ctx.closed) return;
    const player = socket.data.player;
    if (player) guarded(ctx, 'disconnect', () => leaveEverything(ctx, player));
  });
}

// A bare http server leaves requests outside socket.io hanging; the realtime addresses answer
// them with 404 unless their owner handles them (socket.io's own listener is the one counted).
function answerOtherPaths(httpServer) {
  if (httpServer.listenerCount('request') > 0) return;
  httpServer.on('request', (req, res) => {
    if (httpServer.listenerCount('request') > 1 || res.headersSent) return;
    res.statusCode = 404;
    res.end();
  });
}

// Attach before the servers listen. close() ends every realtime connection and timer; the http
// servers stay open for their owner to close.
export function attachRealtime({ servers, services, settings, log }) {
  const ctx = createContext({ services, settings, log });
  const ios = servers.map((httpServer) => {
    answerOtherPaths(httpServer);
    const io = new Server(httpServer, { serveClient: false });
    batchWritesPerTurn(io.engine);
    io.on('connection', (socket) => onConnection(ctx, socket));
    return io;
  });
  ctx.state.attachServers(ios);
  return {
    async close() {
      if (ctx.closed) return;
      ctx.closed = true;
      ctx.timers.clear();
      for (const io of ios) {
        io.disconnectSockets(true);
        io.engine.close();
      }
    },
  };
}

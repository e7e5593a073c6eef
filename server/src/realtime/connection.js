// A connection on either address: the table of events and the order they are handled in. Each
// connection's events are handled one after another, in the order they arrived, though a step may
// wait on the state; a failure in one is logged and touches nobody else's game.

import { enterWaitingRoom, lobbyChat } from './lobby.js';
import { joinMatching, cancelMatching } from './matching.js';
import { invite, acceptInvitation, declineInvitation } from './invitations.js';
import { word, matchChat, answerView, leaveMatch } from './game.js';
import { leaveEverything } from './departure.js';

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

export function inOrder(ctx, socket, name, fn) {
  socket.data.queue = (socket.data.queue ?? Promise.resolve()).then(fn).catch((error) => {
    ctx.log.error(`"${name}" failed: ${error?.stack ?? error}`);
  });
  return socket.data.queue;
}

export function onConnection(ctx, socket) {
  if (ctx.closed) {
    socket.disconnect(true);
    return;
  }
  ctx.sockets.set(socket.id, socket);
  inOrder(ctx, socket, 'connection', () => ctx.state.setConnectionCount(ctx.proc, ctx.sockets.size));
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
    // On close, the server takes its players out itself, or has nobody left to tell.
    if (ctx.closed) return;
    const departure = inOrder(ctx, socket, 'disconnect', async () => {
      await ctx.state.setConnectionCount(ctx.proc, ctx.sockets.size);
      const player = socket.data.player;
      if (player) await leaveEverything(ctx, player);
    });
    ctx.departing.set(socket.id, departure);
    departure.finally(() => ctx.departing.delete(socket.id));
  });
}

// A bare http server leaves requests outside socket.io hanging; the realtime addresses answer
// them with 404 unless their owner handles them (socket.io's own listener is the one counted).
export function answerOtherPaths(httpServer) {
  if (httpServer.listenerCount('request') > 0) return;
  httpServer.on('request', (req, res) => {
    if (httpServer.listenerCount('request') > 1 || res.headersSent) return;
    res.statusCode = 404;
    res.end();
  });
}

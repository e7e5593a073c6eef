// Reaching players: a socket on this process directly, one on another process through the relay
// to the process that holds it (relay.js), or the socket.io Redis adapter (to the socket's own
// room, its id) while its process is not known. The waiting room is a socket.io room
// on every address, so that a broadcast to it is encoded once per server; with the adapter one
// server's broadcast reaches every process. Bots have no socket and hear nothing.

export const LOBBY_ROOM = 'lobby';

export function sendTo(ctx, sid, event, payload) {
  if (!sid) return;
  const socket = ctx.sockets.get(sid);
  if (socket) {
    if (socket.connected) socket.emit(event, payload);
  } else if (ctx.shared) {
    sendElsewhere(ctx, [sid], event, payload);
  }
}

function sendElsewhere(ctx, sids, event, payload) {
  if (ctx.relay) ctx.relay.send(sids, event, payload);
  else ctx.io.to(sids).emit(event, payload);
}

export async function sendToNickname(ctx, nickname, event, payload) {
  const record = await ctx.state.player(nickname);
  if (record) sendTo(ctx, record.sid, event, payload);
}

// The people of a match, but the one named by `except`.
export function sendToMatch(ctx, players, event, payload, except = null) {
  const sids = players.filter((p) => p.b !== 1 && p.n !== except).map((p) => p.sid);
  if (sids.length === 0) return;
  // Players on this process are written to here; only the others go through the relay.
  const remote = [];
  for (const sid of sids) {
    const socket = ctx.sockets.get(sid);
    if (socket) {
      if (socket.connected) socket.emit(event, payload);
    } else if (ctx.shared) {
      remote.push(sid);
    }
  }
  if (remote.length > 0) sendElsewhere(ctx, remote, event, payload);
}

export function sendToLobby(ctx, event, payload) {
  for (const io of ctx.shared ? [ctx.io] : ctx.ios) io.to(LOBBY_ROOM).emit(event, payload);
}

export function joinLobbyRoom(ctx, sid) {
  const socket = ctx.sockets.get(sid);
  if (socket) socket.join(LOBBY_ROOM);
  else if (ctx.shared) ctx.io.in(sid).socketsJoin(LOBBY_ROOM);
}

export function leaveLobbyRoom(ctx, sid) {
  const socket = ctx.sockets.get(sid);
  if (socket) socket.leave(LOBBY_ROOM);
  else if (ctx.shared) ctx.io.in(sid).socketsLeave(LOBBY_ROOM);
}

// Reaching players wherever their connection is: every message goes through the socket.io Redis
// adapter, to the socket's own room (its id) or to the waiting room, so that a player connected to
// another process gets it as well as one connected here. Bots have no socket and hear nothing.

export const LOBBY_ROOM = 'lobby';

export function sendTo(ctx, sid, event, payload) {
  if (sid) ctx.io.to(sid).emit(event, payload);
}

export async function sendToNickname(ctx, nickname, event, payload) {
  const record = await ctx.store.player(nickname);
  if (record) sendTo(ctx, record.sid, event, payload);
}

// One packet for the people of a match, but the one named by `except`.
export function sendToMatch(ctx, players, event, payload, except = null) {
  const sids = players.filter((p) => p.b !== 1 && p.n !== except).map((p) => p.sid);
  if (sids.length > 0) ctx.io.to(sids).emit(event, payload);
}

export function sendToLobby(ctx, event, payload) {
  ctx.io.to(LOBBY_ROOM).emit(event, payload);
}

export function joinLobbyRoom(ctx, sid) {
  const socket = ctx.sockets.get(sid);
  if (socket) socket.join(LOBBY_ROOM);
  else ctx.io.in(sid).socketsJoin(LOBBY_ROOM);
}

export function leaveLobbyRoom(ctx, sid) {
  const socket = ctx.sockets.get(sid);
  if (socket) socket.leave(LOBBY_ROOM);
  else ctx.io.in(sid).socketsLeave(LOBBY_ROOM);
}

// Reaching players: a socket on this process directly, one on another process through the relay
// to the process that holds it (relay.js), or the socket.io Redis adapter (to the socket's own
// room, its id) while its process is not known. The waiting room is a socket.io room on every
// address; what it hears is encoded once and goes out through each address's lobby feed
// (lobbyFeed.js), and through the relay to every other process's feeds. Bots have no socket and
// hear nothing.

import { encodeEvent } from './lobbyFeed.js';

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

// The people of a match, but the one named by `except`. Those on this process hear it as one
// broadcast of their socket.io server, so that the message is encoded (and its websocket frame
// built) once for all of them, not once a socket; only the others go to other processes (sendElsewhere).
// A broadcast marked local stays on this process.
export function sendToMatch(ctx, players, event, payload, except = null) {
  let here = null; // the namespace of the first local recipient and the sids on it
  let hereSids = null;
  let otherAddresses = null; // local recipients on another address's namespace (rare): sid lists by namespace
  let remote = null;
  for (const p of players) {
    if (p.b === 1 || p.n === except || !p.sid) continue;
    const socket = ctx.sockets.get(p.sid);
    if (socket) {
      if (!socket.connected) continue;
      if (here === null || socket.nsp === here) {
        here = socket.nsp;
        (hereSids ??= []).push(p.sid);
      } else {
        otherAddresses ??= new Map();
        const sids = otherAddresses.get(socket.nsp);
        if (sids) sids.push(p.sid);
        else otherAddresses.set(socket.nsp, [p.sid]);
      }
    } else if (ctx.shared) {
      (remote ??= []).push(p.sid);
    }
  }
  if (here !== null) here.local.to(hereSids).emit(event, payload);
  if (otherAddresses !== null) for (const [nsp, sids] of otherAddresses) nsp.local.to(sids).emit(event, payload);
  if (remote !== null) sendElsewhere(ctx, remote, event, payload);
}

// Whether what is sent to this player now leaves only once the turn ends: a websocket here is
// written when the turn's corked sockets are (writeBatching.js), a player on another process is
// published to once the turn's points are stored (relay.js); a long-polling connection here may be
// answered at once.
export function leavesAtTurnEnd(ctx, sid) {
  const socket = ctx.sockets.get(sid);
  return !socket || socket.conn.transport.name === 'websocket';
}

export function sendToLobby(ctx, event, payload) {
  if (ctx.ios.length === 0) return;
  const packet = encodeEvent(ctx.ios[0], event, payload);
  for (const feed of ctx.lobbyFeeds) feed.add(packet);
  if (ctx.relay) ctx.relay.sendToLobby(packet);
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

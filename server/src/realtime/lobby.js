// The waiting room: entering it, its counts and its chat.

import { Player } from './player.js';
import { parseObject, readText, chatText } from './payload.js';
import { leaveMatch } from './game.js';

function findMember(ctx, nickname) {
  try {
    return ctx.services.members.findByNickname(nickname) ?? null;
  } catch (error) {
    ctx.log.error(`member look-up failed: ${error?.message ?? error}`);
    return null;
  }
}

// "waitingRoom" {"n", "s"}. The nickname must be a registered member's, and it may be in use on
// one connection only; the score shown to others is the one in the database, not the one sent.
export function enterWaitingRoom(ctx, socket, arg) {
  const payload = parseObject(arg);
  const nickname = readText(payload, 'n');
  if (!nickname) return;
  let player = socket.data.player ?? null;
  if (player && player.nickname !== nickname) return;
  if (player && ctx.state.inLobby(player)) {
    // A room re-entered on the same connection: the new room only needs its own entry answer.
    player.send('wrJ', { n: nickname, c: ctx.state.lobbyCount });
    return;
  }
  const holder = ctx.state.holderOf(nickname);
  if (holder && holder !== player) {
    ctx.log.warn(`${nickname} is already connected; a second connection was refused`);
    return;
  }
  const member = findMember(ctx, nickname);
  if (!member) {
    ctx.log.warn('waitingRoom with a nickname that is not registered was refused');
    return;
  }
  if (player?.match) leaveMatch(ctx, player);
  if (!player) {
    player = new Player({ key: socket.id, nickname, socket });
    socket.data.player = player;
  }
  player.memberId = member.memberId;
  player.score = Number.isSafeInteger(member.score) ? member.score : 0;
  ctx.state.hold(player);
  ctx.state.enterLobby(player);
  ctx.state.broadcastToLobby('wrJ', { n: nickname, c: ctx.state.lobbyCount });
  player.send('tP', { c: ctx.state.connectionCount });
}

// A player who closes the waiting room (or loses the connection) is announced with "wrL".
export function leaveLobby(ctx, player) {
  if (ctx.state.leaveLobby(player)) ctx.state.broadcastToLobby('wrL', { n: player.nickname, c: ctx.state.lobbyCount });
}

// "wrM": the chat text itself, relayed to the whole room as "nickname : message".
export function lobbyChat(ctx, player, arg) {
  if (!ctx.state.inLobby(player)) return;
  const text = chatText(arg, ctx.settings.chatMaxLength);
  if (text === null) return;
  ctx.state.broadcastToLobby('wrM', `${player.nickname} : ${text}`);
}

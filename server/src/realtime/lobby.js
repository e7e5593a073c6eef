// The waiting room: entering it, its counts and its chat.

import { Player } from './player.js';
import { parseObject, readText, chatText } from './payload.js';
import { leaveMatch } from './game.js';
import { isMemberId } from './identity.js';
import { allowChatLine } from './chatLimit.js';
import { makeBots } from './bots.js';

function findMember(ctx, nickname) {
  try {
    return ctx.services.members.findByNickname(nickname) ?? null;
  } catch (error) {
    ctx.log.error(`member look-up failed: ${error?.message ?? error}`);
    return null;
  }
}

// "waitingRoom" {"i", "n", "s"}. The nickname must be a registered member's and "i" that member's
// own encoded id; it may be in use on one connection only. The score shown to others is the one in
// the database, not the one sent.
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
  if (!isMemberId(ctx, readText(payload, 'i'), member.memberId)) {
    ctx.log.warn('waitingRoom with a nickname its sender does not own was refused');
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
  if (ctx.settings.bots.enabled) welcomeFromABot(ctx, player);
}

// With bots on, one of them greets a person who enters, so that someone playing alone hears
// more than their own lines. Only the newcomer hears it, a moment after the entry.
function welcomeFromABot(ctx, player) {
  const [bot] = makeBots(ctx, 1);
  const greetings = ctx.settings.bots.greetings;
  const greeting = greetings[Math.floor(ctx.random() * greetings.length)];
  ctx.timers.after(ctx.settings.bots.lobbyGreetingSeconds, () => {
    if (ctx.state.inLobby(player)) player.send('wrM', `${bot.nickname} : ${greeting}`);
  });
}

// A player who closes the waiting room (or loses the connection) is announced with "wrL".
export function leaveLobby(ctx, player) {
  if (ctx.state.leaveLobby(player)) ctx.state.broadcastToLobby('wrL', { n: player.nickname, c: ctx.state.lobbyCount });
}

// "wrM": the chat text itself, relayed to the whole room as "nickname : message".
export function lobbyChat(ctx, player, arg) {
  if (!ctx.state.inLobby(player)) return;
  const text = chatText(arg, ctx.settings.chatMaxLength);
  if (text === null || !allowChatLine(ctx, player)) return;
  ctx.state.broadcastToLobby('wrM', `${player.nickname} : ${text}`);
}

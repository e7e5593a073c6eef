// The waiting room: entering it, its counts and its chat. A nickname is held by one connection
// across every process that shares the state.

import { parseObject, readText, chatText } from './payload.js';
import { isMemberId } from './identity.js';
import { allowChatLine } from './chatLimit.js';
import { pickBotNicknames } from './bots.js';
import { leaveMatch } from './game.js';
import { sendTo, sendToLobby, joinLobbyRoom, leaveLobbyRoom } from './deliver.js';

function findMember(ctx, nickname) {
  try {
    return ctx.services.members.findByNickname(nickname) ?? null;
  } catch (error) {
    ctx.log.error(`member look-up failed: ${error?.message ?? error}`);
    return null;
  }
}

// "waitingRoom" {"i", "n", "s"}: a registered member's nickname with that member's own encoded
// id, held by one connection across every process.
export async function enterWaitingRoom(ctx, socket, arg) {
  const payload = parseObject(arg);
  const nickname = readText(payload, 'n');
  if (!nickname) return;
  const current = socket.data.player ?? null;
  if (current && current.nickname !== nickname) return;
  if (current && (await ctx.state.inLobby(nickname))) {
    sendTo(ctx, socket.id, 'wrJ', { n: nickname, c: await ctx.state.lobbyCount() });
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
  const score = Number.isSafeInteger(member.score) ? member.score : 0;
  const claim = { nickname, sid: socket.id, proc: ctx.proc, memberId: member.memberId, score };
  if (!(await claimNickname(ctx, claim))) {
    ctx.log.warn(`${nickname} is already connected; a second connection was refused`);
    return;
  }
  const player = current ?? { nickname, sid: socket.id };
  player.memberId = member.memberId;
  player.score = score;
  socket.data.player = player;
  if (current) await leaveMatch(ctx, player);
  const count = await ctx.state.enterLobby(nickname, socket.id);
  if (count === 0) return;
  joinLobbyRoom(ctx, socket.id);
  sendToLobby(ctx, 'wrJ', { n: nickname, c: count });
  sendTo(ctx, socket.id, 'tP', { c: await ctx.state.connectionCount() });
  if (ctx.settings.bots.enabled) await welcomeFromABot(ctx, player);
}

// A connection that closed here a moment ago may still hold the nickname while it leaves: a new
// one for the same nickname waits for that, as it would find it gone on a server on its own. The
// departure may also end between the refused claim and the look-up: then the holder is gone too.
async function claimNickname(ctx, claim) {
  if (await ctx.state.claimPlayer(claim)) return true;
  const holder = await ctx.state.player(claim.nickname);
  if (holder) {
    const departure = ctx.departing.get(holder.sid);
    if (!departure) return false;
    await departure;
  }
  return ctx.state.claimPlayer(claim);
}

async function welcomeFromABot(ctx, player) {
  const [name] = await pickBotNicknames(ctx, 1);
  const greetings = ctx.settings.bots.greetings;
  const greeting = greetings[Math.floor(ctx.random() * greetings.length)];
  ctx.timers.after(ctx.settings.bots.lobbyGreetingSeconds, async () => {
    if (await ctx.state.inLobby(player.nickname)) sendTo(ctx, player.sid, 'wrM', `${name} : ${greeting}`);
  });
}

export async function leaveLobby(ctx, player) {
  const count = await ctx.state.leaveLobby(player.nickname);
  if (count === null) return;
  leaveLobbyRoom(ctx, player.sid);
  sendToLobby(ctx, 'wrL', { n: player.nickname, c: count });
}

export async function lobbyChat(ctx, player, arg) {
  const text = chatText(arg, ctx.settings.chatMaxLength);
  if (text === null || !(await ctx.state.inLobby(player.nickname))) return;
  if (allowChatLine(ctx, player)) sendToLobby(ctx, 'wrM', `${player.nickname} : ${text}`);
}

// Friend invitations: "fI" from the inviter, "fIR" to the friend, then the friend's "fIY" (a
// two-player match) or "fIC" (declined, timed out, or dropped by the friend's client).
//
// A player has at most one invitation out and one in. An invitation ends when it is answered,
// when either side leaves the waiting room or starts matching, when the inviter withdraws it
// ("cancelMatching") or sends another, and after invitationTimeoutSeconds.

import { parseObject, readText } from './payload.js';
import { startMatch } from './game.js';

function endInvitation(ctx, invitation) {
  ctx.timers.cancel(invitation.timer);
  return ctx.state.removeInvitation(invitation);
}

// "fI" {"f": the friend's nickname}. The inviter hears one of "fI", "fIN", "fIM", "fII".
export function invite(ctx, inviter, arg) {
  const friendName = readText(parseObject(arg), 'f');
  if (!friendName || !ctx.state.inLobby(inviter)) return;
  const earlier = ctx.state.invitationFrom(inviter);
  if (earlier) endInvitation(ctx, earlier);
  ctx.state.dequeue(inviter);

  const friend = ctx.state.lobbyPlayer(friendName);
  if (!friend || friend === inviter) {
    inviter.send('fIN', {});
    return;
  }
  if (ctx.state.isQueued(friend) || ctx.state.invitationFrom(friend)) {
    inviter.send('fIM', {});
    return;
  }
  if (ctx.state.invitationTo(friend)) {
    inviter.send('fII', {});
    return;
  }
  const invitation = { inviter, friend, timer: null };
  invitation.timer = ctx.timers.after(ctx.settings.invitationTimeoutSeconds, () => {
    if (endInvitation(ctx, invitation)) inviter.send('fIC', {});
  });
  ctx.state.addInvitation(invitation);
  inviter.send('fI', {});
  friend.send('fIR', { n: inviter.nickname });
}

function pendingFor(ctx, friend, inviterName) {
  const invitation = ctx.state.invitationTo(friend);
  return invitation && invitation.inviter.nickname === inviterName ? invitation : null;
}

// "fIY" {"n": the inviter}: the match, or "fIWN" when the inviter has left the waiting room,
// or "fIMC" when the invitation is no longer open.
export function acceptInvitation(ctx, friend, arg) {
  const inviterName = readText(parseObject(arg), 'n');
  if (!inviterName || !ctx.state.inLobby(friend)) return;
  const invitation = pendingFor(ctx, friend, inviterName);
  const inviter = ctx.state.lobbyPlayer(inviterName);
  if (!inviter) {
    if (invitation) endInvitation(ctx, invitation);
    friend.send('fIWN', {});
    return;
  }
  if (!invitation) {
    friend.send('fIMC', {});
    return;
  }
  endInvitation(ctx, invitation);
  dropInvitationsOf(ctx, friend);
  dropInvitationsOf(ctx, inviter);
  ctx.state.dequeue(friend);
  ctx.state.dequeue(inviter);
  startMatch(ctx, [inviter, friend], { friendly: true });
}

// "fIC" {"n": the inviter}: the friend declined or let the time run out.
export function declineInvitation(ctx, friend, arg) {
  const inviterName = readText(parseObject(arg), 'n');
  if (!inviterName) return;
  const invitation = pendingFor(ctx, friend, inviterName);
  if (invitation && endInvitation(ctx, invitation)) invitation.inviter.send('fIC', {});
}

// Ends the invitations a player is part of because it starts matching or goes away. An
// invitation it received counts as declined; one it sent is withdrawn, and the friend learns of
// it ("fIMC") only if it accepts.
export function dropInvitationsOf(ctx, player, { asInviterOnly = false } = {}) {
  const sent = ctx.state.invitationFrom(player);
  if (sent) endInvitation(ctx, sent);
  if (asInviterOnly) return;
  const received = ctx.state.invitationTo(player);
  if (received && endInvitation(ctx, received)) received.inviter.send('fIC', {});
}

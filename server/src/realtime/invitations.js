// Friend invitations: "fI" from the inviter, "fIR" to the friend, then the friend's "fIY" (a
// two-player match) or "fIC" (declined, timed out, or dropped by the friend's client).
//
// A player has at most one invitation out and one in. An invitation ends when it is answered,
// when either side leaves the waiting room or starts matching, when the inviter withdraws it
// ("cancelMatching") or sends another, and after invitationTimeoutSeconds. Opening, answering
// and ending one are single steps of the state. The time-out runs on the inviter's process;
// should that process go, the inviter goes with it and so does the invitation.

import crypto from 'node:crypto';
import { parseObject, readText } from './payload.js';
import { startMatch } from './game.js';
import { sendTo, sendToNickname } from './deliver.js';

export async function invite(ctx, inviter, arg) {
  const friendName = readText(parseObject(arg), 'f');
  if (!friendName) return;
  const token = crypto.randomUUID();
  const answer = await ctx.state.invite(inviter.nickname, friendName, token);
  if (!answer) return;
  sendTo(ctx, inviter.sid, answer, {});
  if (answer !== 'fI') return;
  await sendToNickname(ctx, friendName, 'fIR', { n: inviter.nickname });
  ctx.timers.after(ctx.settings.invitationTimeoutSeconds, async () => {
    if (await ctx.state.expireInvitation(inviter.nickname, token)) sendTo(ctx, inviter.sid, 'fIC', {});
  });
}

export async function acceptInvitation(ctx, friend, arg) {
  const inviterName = readText(parseObject(arg), 'n');
  if (!inviterName) return;
  const { answer, other } = await ctx.state.accept(friend.nickname, inviterName);
  if (answer === 'fIWN' || answer === 'fIMC') sendTo(ctx, friend.sid, answer, {});
  if (answer !== 'ok') return;
  if (other) await sendToNickname(ctx, other, 'fIC', {});
  await startMatch(ctx, [inviterName, friend.nickname], [], { friendly: true });
}

export async function declineInvitation(ctx, friend, arg) {
  const inviterName = readText(parseObject(arg), 'n');
  if (inviterName && (await ctx.state.decline(friend.nickname, inviterName))) await sendToNickname(ctx, inviterName, 'fIC', {});
}

export async function dropInvitationsOf(ctx, nickname, { sentOnly = false } = {}) {
  const declinedInviter = await ctx.state.dropInvitations(nickname, { sentOnly });
  if (declinedInviter) await sendToNickname(ctx, declinedInviter, 'fIC', {});
}

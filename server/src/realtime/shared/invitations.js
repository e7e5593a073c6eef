// Friend invitations across processes: the rules of ../invitations.js, with each invitation a
// pair of Redis keys that the scripts open and end in one step. The time-out runs on the
// inviter's process; should that process go, the inviter goes with it and so does the invitation.

import crypto from 'node:crypto';
import { parseObject, readText } from '../payload.js';
import { startMatch } from './game.js';
import { sendTo, sendToNickname } from './deliver.js';

export async function invite(ctx, inviter, arg) {
  const friendName = readText(parseObject(arg), 'f');
  if (!friendName) return;
  const token = crypto.randomUUID();
  const answer = await ctx.store.invite(inviter.nickname, friendName, token);
  if (!answer) return;
  sendTo(ctx, inviter.sid, answer, {});
  if (answer !== 'fI') return;
  await sendToNickname(ctx, friendName, 'fIR', { n: inviter.nickname });
  ctx.timers.after(ctx.settings.invitationTimeoutSeconds, async () => {
    if (await ctx.store.expireInvitation(inviter.nickname, token)) sendTo(ctx, inviter.sid, 'fIC', {});
  });
}

export async function acceptInvitation(ctx, friend, arg) {
  const inviterName = readText(parseObject(arg), 'n');
  if (!inviterName) return;
  const { answer, other } = await ctx.store.accept(friend.nickname, inviterName);
  if (answer === 'fIWN' || answer === 'fIMC') sendTo(ctx, friend.sid, answer, {});
  if (answer !== 'ok') return;
  if (other) await sendToNickname(ctx, other, 'fIC', {});
  await startMatch(ctx, [inviterName, friend.nickname], [], { friendly: true });
}

export async function declineInvitation(ctx, friend, arg) {
  const inviterName = readText(parseObject(arg), 'n');
  if (inviterName && (await ctx.store.decline(friend.nickname, inviterName))) await sendToNickname(ctx, inviterName, 'fIC', {});
}

export async function dropInvitationsOf(ctx, nickname, { sentOnly = false } = {}) {
  const declinedInviter = await ctx.store.dropInvitations(nickname, { sentOnly });
  if (declinedInviter) await sendToNickname(ctx, declinedInviter, 'fIC', {});
}

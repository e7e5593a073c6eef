// A player going away, from a lost connection here or from a process that went away: whatever the
// player was in counts as left, as on the in-process server, and the nickname is free again.

import { dropInvitationsOf } from './invitations.js';
import { leaveQueue } from './matching.js';
import { leaveLobby } from './lobby.js';
import { leaveMatchById } from './game.js';

export async function leaveEverything(ctx, player) {
  await dropInvitationsOf(ctx, player.nickname);
  await leaveQueue(ctx, player.nickname);
  await leaveLobby(ctx, player);
  const matchId = await ctx.state.releasePlayer(player.nickname, player.sid);
  if (matchId) await leaveMatchById(ctx, matchId, player.nickname);
}

// Who sent an event: an encoded member id ("i") belongs to a member only when it decodes to that
// member's own id, so that nobody enters, chats, scores or pays in somebody else's name.

export function isMemberId(ctx, encoded, memberId) {
  if (typeof encoded !== 'string' || encoded.length === 0) return false;
  if (memberId === null || memberId === undefined) return false;
  let id;
  try {
    id = ctx.services.decodeMemberId(encoded);
  } catch {
    return false;
  }
  return id !== null && id !== undefined && String(id) === String(memberId);
}

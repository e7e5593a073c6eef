// How fast one connection may chat: a bucket of `chatBurstLines` lines that refills at
// `chatLinesPerSecond`. A line that finds the bucket empty is dropped, so that one connection
// cannot flood everybody else's chat (and the server's sockets) with lines.

const buckets = new WeakMap(); // player → { lines, at }

export function allowChatLine(ctx, player) {
  const { chatBurstLines, chatLinesPerSecond } = ctx.settings;
  const now = ctx.now();
  const bucket = buckets.get(player) ?? { lines: chatBurstLines, at: now };
  bucket.lines = Math.min(chatBurstLines, bucket.lines + (now - bucket.at) * chatLinesPerSecond);
  bucket.at = now;
  buckets.set(player, bucket);
  if (bucket.lines < 1) return false;
  bucket.lines -= 1;
  return true;
}

// The race's judging: every word in a match, a person's or a bot's, is judged here. The first
// right word for the current question wins it; words arriving after the last question still get
// their late mark or chat line. Judging only moves the match on and tells the players; whoever
// sent the word decides what follows a win (the bots' next tries).

function chatLine(player, text) {
  return `${player.nickname} : ${text}`;
}

export function sayInMatch(match, player, text) {
  match.broadcast('gC', chatLine(player, text));
}

function addScore(ctx, player) {
  if (player.bot) return;
  try {
    const score = ctx.services.members.addScore(player.memberId, 1);
    if (Number.isSafeInteger(score)) player.score = score;
  } catch (error) {
    // The race goes on; only the stored total misses this point.
    ctx.log.error(`could not add a point for ${player.nickname}: ${error?.message ?? error}`);
  }
}

// → true when this word won the current question.
export function judgeWord(ctx, match, player, { claimed, stage, word }) {
  if (!match.has(player)) return false;
  if (claimed && !match.finished && stage === match.stage && word === match.question().answer) {
    const announcement = match.award(player);
    addScore(ctx, player);
    match.broadcast('N', announcement);
    return true;
  }
  const line = chatLine(player, word);
  if (claimed && stage < match.stage && word === match.question(stage)?.answer) {
    // Right, but somebody else was first.
    player.send('gML', { n: player.nickname, m: line });
    match.broadcast('gM', line, player);
    return false;
  }
  match.broadcast('gM', line);
  return false;
}

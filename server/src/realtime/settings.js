// The realtime server's settings: the "realtime" object of the settings file laid over these
// defaults. Every key is described in README.md next to this file. Times are in seconds and may
// be fractions, so tests can run whole matches in well under a second.

export const DEFAULT_SETTINGS = Object.freeze({
  // Two or three players who have waited this long in the queue are matched without a fourth.
  matchWaitSeconds: 5,
  // The server drops an invitation the friend never answered after this long and tells the
  // inviter "fIC". The friend's own time bar normally runs out first and declines by itself.
  invitationTimeoutSeconds: 30,
  // Coins taken for one answer view ("gA").
  answerViewCost: 10,
  // Longer chat messages are cut to this many characters before they are relayed.
  chatMaxLength: 100,
  // How fast one connection may chat in the waiting room: this many lines at once, refilled at
  // this many lines a second; lines beyond are dropped.
  chatBurstLines: 5,
  chatLinesPerSecond: 1,
  // Fixed pauses of the client, used to time the bots: the countdown between "md" and the first
  // question, and the reveal between "N" and the next question.
  clientCountdownSeconds: 3,
  clientRevealSeconds: 1.7,
  bots: {
    enabled: false,
    // A player who has waited alone this long gets bots to fill the match up to four.
    fillAfterSeconds: 5,
    nicknames: ['꼬마봇', '퀴즈봇', '한글봇', '초성봇', '똑똑봇', '느긋봇'],
    // The chance that a bot's attempt at a question is the right word.
    accuracy: 0.6,
    // A bot tries a question this long after it appears (a random time in the range); after a
    // wrong word it tries again after another such delay.
    answerDelayMinSeconds: 4,
    answerDelayMaxSeconds: 12,
    // The chance that a bot says one of its greetings when a match starts, and one of its win
    // lines after it wins a question.
    chatChance: 0.3,
    greetings: ['안녕하세요!', '잘 부탁해요~', '즐겜해요', '다들 화이팅!'],
    // How long after a person enters the waiting room a bot greets them there.
    lobbyGreetingSeconds: 1,
    winLines: ['제가 먼저!', 'ㅋㅋㅋ', '이건 쉬웠어요', '다음 문제도 제가!'],
  },
});

function isPlainObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function pickNumber(value, fallback, { min = 0, max = Infinity } = {}) {
  return typeof value === 'number' && Number.isFinite(value) && value >= min && value <= max
    ? value
    : fallback;
}

function pickBoolean(value, fallback) {
  return typeof value === 'boolean' ? value : fallback;
}

function pickTexts(value, fallback) {
  if (!Array.isArray(value)) return fallback;
  const texts = value.filter((t) => typeof t === 'string' && t.length > 0);
  return texts.length > 0 ? texts : fallback;
}

// A key of the wrong type or out of range keeps its default rather than stopping the server:
// the settings file is edited by hand.
export function resolveSettings(given) {
  const d = DEFAULT_SETTINGS;
  const s = isPlainObject(given) ? given : {};
  const b = isPlainObject(s.bots) ? s.bots : {};
  const botMin = pickNumber(b.answerDelayMinSeconds, d.bots.answerDelayMinSeconds);
  const botMax = pickNumber(b.answerDelayMaxSeconds, d.bots.answerDelayMaxSeconds);
  return {
    matchWaitSeconds: pickNumber(s.matchWaitSeconds, d.matchWaitSeconds),
    invitationTimeoutSeconds: pickNumber(s.invitationTimeoutSeconds, d.invitationTimeoutSeconds),
    answerViewCost: Math.trunc(pickNumber(s.answerViewCost, d.answerViewCost, { min: 1 })),
    chatMaxLength: Math.trunc(pickNumber(s.chatMaxLength, d.chatMaxLength, { min: 1 })),
    chatBurstLines: pickNumber(s.chatBurstLines, d.chatBurstLines, { min: 1 }),
    chatLinesPerSecond: pickNumber(s.chatLinesPerSecond, d.chatLinesPerSecond),
    clientCountdownSeconds: pickNumber(s.clientCountdownSeconds, d.clientCountdownSeconds),
    clientRevealSeconds: pickNumber(s.clientRevealSeconds, d.clientRevealSeconds),
    bots: {
      enabled: pickBoolean(b.enabled, d.bots.enabled),
      fillAfterSeconds: pickNumber(b.fillAfterSeconds, d.bots.fillAfterSeconds),
      nicknames: pickTexts(b.nicknames, d.bots.nicknames),
      accuracy: pickNumber(b.accuracy, d.bots.accuracy, { max: 1 }),
      answerDelayMinSeconds: Math.min(botMin, botMax),
      answerDelayMaxSeconds: Math.max(botMin, botMax),
      chatChance: pickNumber(b.chatChance, d.bots.chatChance, { max: 1 }),
      greetings: pickTexts(b.greetings, d.bots.greetings),
      lobbyGreetingSeconds: pickNumber(b.lobbyGreetingSeconds, d.bots.lobbyGreetingSeconds),
      winLines: pickTexts(b.winLines, d.bots.winLines),
    },
  };
}

// Result codes of the game server's replies. 1 is the only success; the client
// reads -100, -200 and -300 as the refusals its screens explain, and any other
// code as a failure it reports without detail.
export const Result = Object.freeze({
  OK: 1,
  // -100: nickname already in use / coins short for a hint or an answer
  TAKEN_OR_SHORT: -100,
  // -200: coins short for a nickname change
  SHORT_FOR_CHANGE: -200,
  // -300: not a first-time user of the offered app
  NOT_FIRST_TIME: -300,
  // -1: the house offerwall's first-download check says "not the first"
  NOT_FIRST_DOWNLOAD: -1,
  BAD_REQUEST: -400,
  UNKNOWN_MEMBER: -404,
  NOT_FOUND: -404,
  METHOD_NOT_ALLOWED: -405,
  TOO_LARGE: -413,
  INTERNAL: -500,
});

// The questions of a match come from the game server's catalogue. The client holds the same
// catalogue as StageInfo::stageInfoList (one record per stage, in catalogue order, each with its
// questions in order) and finds a question by the record's index ("q1") and the question's index
// inside that record ("q2"), so both are positions, counted here the way the client counts them.

export const QUESTIONS_PER_MATCH = 20;

export function buildQuestionPool(catalogue) {
  const recordOfStage = new Map();
  const countInRecord = [];
  const pool = [];
  for (const entry of Array.isArray(catalogue) ? catalogue : []) {
    if (!entry || typeof entry.answer !== 'string' || entry.answer.length === 0) continue;
    let record = recordOfStage.get(entry.stage);
    if (record === undefined) {
      record = recordOfStage.size;
      recordOfStage.set(entry.stage, record);
      countInRecord.push(0);
    }
    const index = countInRecord[record]++;
    pool.push({
      q1: record,
      q2: index,
      answer: entry.answer,
      tiles: Array.isArray(entry.tiles) ? entry.tiles.filter((t) => typeof t === 'string') : [],
    });
  }
  return pool;
}

// A frozen catalogue (the game server's) never changes, so its pool is built once, not per match.
const pools = new WeakMap();

export function questionPoolOf(catalogue) {
  if (!Array.isArray(catalogue) || !Object.isFrozen(catalogue)) return buildQuestionPool(catalogue);
  let pool = pools.get(catalogue);
  if (!pool) {
    pool = Object.freeze(buildQuestionPool(catalogue).map((q) => Object.freeze({ ...q, tiles: Object.freeze(q.tiles) })));
    pools.set(catalogue, pool);
  }
  return pool;
}

// Twenty distinct questions when the catalogue has that many; a smaller catalogue repeats
// questions only once every one of them has been used.
export function drawQuestions(pool, random, count = QUESTIONS_PER_MATCH) {
  if (pool.length === 0) throw new Error('the question catalogue is empty');
  const drawn = [];
  let bag = [];
  while (drawn.length < count) {
    if (bag.length === 0) bag = [...pool];
    const at = Math.floor(random() * bag.length);
    drawn.push(bag[at]);
    bag[at] = bag[bag.length - 1];
    bag.pop();
  }
  return drawn;
}

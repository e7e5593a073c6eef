// The question catalogue: stages of five questions, each with its answer, a
// hint, the clue (the answer's initial consonants) and sixteen syllable tiles
// for the multiplayer race. The file in data/ is the source; it is copied into
// the database on first start and again whenever the file changes.
import crypto from 'node:crypto';
import fs from 'node:fs';
import { readMeta, writeMeta } from './db.js';
import { characters, initialConsonants, isHangulSyllable } from './hangul.js';
import { seededRandom, shuffleInPlace } from './random.js';

export const QUESTIONS_PER_STAGE = 5;
export const TILES_PER_QUESTION = 16;
// The race has room for seven answer slots across the screen.
export const MAX_ANSWER_SYLLABLES = 7;

export const DEFAULT_CATALOGUE_FILE = new URL('../data/catalogue.json', import.meta.url);

function fail(where, message) {
  throw new Error(`catalogue: ${where}: ${message}`);
}

function nonEmptyText(value, where) {
  if (typeof value !== 'string' || value.trim() === '') fail(where, 'must be a non-empty text');
  return value;
}

/** Checks the catalogue's shape; a broken file stops the server at start-up, not a player mid-stage. */
export function validateStages(stages) {
  if (!Array.isArray(stages) || stages.length === 0) fail('stages', 'must be a non-empty array');
  stages.forEach((stage, i) => {
    const where = `stage ${i + 1}`;
    if (stage.stage !== i + 1) fail(where, `is numbered ${stage.stage}; stages run 1, 2, 3, ... in order`);
    nonEmptyText(stage.topic, `${where} topic`);
    if (!Array.isArray(stage.questions) || stage.questions.length !== QUESTIONS_PER_STAGE) {
      fail(where, `must hold exactly ${QUESTIONS_PER_STAGE} questions`);
    }
    stage.questions.forEach((question, q) => {
      const at = `${where} question ${q + 1}`;
      const answer = nonEmptyText(question.answer, `${at} answer`);
      nonEmptyText(question.hint, `${at} hint`);
      // The client removes spaces from what the player types and compares
      // byte for byte, and the race builds the word from syllable tiles.
      if (!characters(answer).every(isHangulSyllable)) fail(at, `answer "${answer}" must be Hangul syllables only`);
      if (characters(answer).length > MAX_ANSWER_SYLLABLES) fail(at, `answer "${answer}" is longer than ${MAX_ANSWER_SYLLABLES}`);
    });
  });
  return stages;
}

function seedOf(stage, index) {
  return stage * 1000 + index + 1;
}

/**
 * The sixteen tiles of a question: the answer's syllables (as often as they
 * occur) and distractors taken first from answers of the same topic, then from
 * the whole catalogue, all in a fixed pseudo-random order.
 */
export function buildTiles(answer, topicSyllables, allSyllables, seed) {
  const random = seededRandom(seed);
  const own = characters(answer);
  const tiles = [...own];
  const taken = new Set(own);
  for (const pool of [topicSyllables, allSyllables]) {
    for (const syllable of shuffleInPlace([...pool], random)) {
      if (tiles.length === TILES_PER_QUESTION) break;
      if (taken.has(syllable)) continue;
      taken.add(syllable);
      tiles.push(syllable);
    }
  }
  if (tiles.length !== TILES_PER_QUESTION) throw new Error('catalogue: too few distinct syllables for distractor tiles');
  return shuffleInPlace(tiles, random);
}

/** The frozen question records in the client's order. */
export function buildRecords(stages) {
  validateStages(stages);
  const syllablesOf = (list) => [...new Set(list.flatMap((s) => s.questions.flatMap((q) => characters(q.answer))))];
  const allSyllables = syllablesOf(stages);
  const topicSyllables = new Map();
  for (const stage of stages) {
    if (!topicSyllables.has(stage.topic)) topicSyllables.set(stage.topic, syllablesOf(stages.filter((s) => s.topic === stage.topic)));
  }
  return stages.flatMap((stage) =>
    stage.questions.map((question, index) =>
      Object.freeze({
        stage: stage.stage,
        index,
        topic: stage.topic,
        answer: question.answer,
        hint: question.hint,
        clue: initialConsonants(question.answer),
        tiles: Object.freeze(buildTiles(question.answer, topicSyllables.get(stage.topic), allSyllables, seedOf(stage.stage, index))),
      }),
    ),
  );
}

function storeRecords(db, records, digest) {
  const insert = db.prepare('INSERT INTO questions (stage, idx, topic, answer, hint, clue, tiles) VALUES (?, ?, ?, ?, ?, ?, ?)');
  db.transaction(() => {
    db.prepare('DELETE FROM questions').run();
    for (const r of records) insert.run(r.stage, r.index, r.topic, r.answer, r.hint, r.clue, JSON.stringify(r.tiles));
    writeMeta(db, 'catalogue_sha256', digest);
  })();
}

function readRecords(db) {
  return db
    .prepare('SELECT * FROM questions ORDER BY stage, idx')
    .all()
    .map((row) =>
      Object.freeze({
        stage: row.stage,
        index: row.idx,
        topic: row.topic,
        answer: row.answer,
        hint: row.hint,
        clue: row.clue,
        tiles: Object.freeze(JSON.parse(row.tiles)),
      }),
    );
}

/** The stage list of the client's QList reply. */
function toListArray(records) {
  const stages = [];
  for (const r of records) {
    if (r.index === 0) {
      stages.push({ Stage: r.stage, Subject: r.topic, AnswerList: [], HintList: [], ExampleList: [], MultiexList: [] });
    }
    const item = stages[stages.length - 1];
    item.AnswerList.push(r.answer);
    item.HintList.push(r.hint);
    item.ExampleList.push(r.clue);
    item.MultiexList.push(r.tiles.join(','));
  }
  return stages;
}

/** Seeds the database from the file when it changed, then serves what the database holds. */
export function loadCatalogue(db, file = DEFAULT_CATALOGUE_FILE) {
  const text = fs.readFileSync(file, 'utf8');
  const digest = crypto.createHash('sha256').update(text).digest('hex');
  if (readMeta(db, 'catalogue_sha256') !== digest) {
    storeRecords(db, buildRecords(JSON.parse(text).stages), digest);
  }
  const records = Object.freeze(readRecords(db));
  const listArray = toListArray(records);
  return {
    records,
    stageCount: records.length / QUESTIONS_PER_STAGE,
    listArray: () => listArray,
  };
}

// The seeded question catalogue and what the client and the realtime server read from it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { buildRecords, loadCatalogue, validateStages } from '../src/catalogue.js';
import { openDatabase } from '../src/db.js';
import { initialConsonants } from '../src/hangul.js';
import { startTestStack, tempDir } from './helpers.js';

const seeded = JSON.parse(fs.readFileSync(new URL('../data/catalogue.json', import.meta.url), 'utf8'));

test('the clue is the initial consonants as compatibility jamo; other characters stay', () => {
  const cases = [
    ['호랑이', 'ㅎㄹㅇ'],
    ['까치', 'ㄲㅊ'],
    ['가나다라마바사', 'ㄱㄴㄷㄹㅁㅂㅅ'],
    ['아자차카타파하', 'ㅇㅈㅊㅋㅌㅍㅎ'],
    ['따빠싸짜', 'ㄸㅃㅆㅉ'],
    ['힣', 'ㅎ'],
    ['가', 'ㄱ'],
    ['TV 2대', 'TV 2ㄷ'],
    ['ㄱ', 'ㄱ'],
    ['', ''],
  ];
  for (const [answer, clue] of cases) assert.equal(initialConsonants(answer), clue, answer);
});

test('the seeded catalogue holds at least 30 stages of five playable questions', () => {
  const records = buildRecords(seeded.stages);
  assert.ok(seeded.stages.length >= 30);
  assert.equal(records.length, seeded.stages.length * 5);
  assert.equal(new Set(records.map((r) => r.answer)).size, records.length, 'every answer once');
  for (const r of records) {
    assert.doesNotMatch(r.answer, /\s/, r.answer);
    assert.equal(r.clue, initialConsonants(r.answer));
    assert.equal(r.tiles.length, 16, r.answer);
    // the answer's syllables, as often as it uses them, are among the tiles
    const left = [...r.tiles];
    for (const syllable of r.answer) {
      const at = left.indexOf(syllable);
      assert.ok(at >= 0, `${r.answer}: tile ${syllable} missing`);
      left.splice(at, 1);
    }
    assert.ok(r.tiles.every((tile) => !tile.includes(',')));
  }
  assert.deepEqual(buildRecords(seeded.stages), records, 'the same tiles on every build');
});

test('a broken catalogue stops the server at start-up', () => {
  const stage = (n, answers) => ({ stage: n, topic: '동물', questions: answers.map((answer) => ({ answer, hint: '힌트' })) });
  const five = ['사자', '기린', '하마', '여우', '늑대'];
  const broken = [
    [],
    [stage(2, five)],
    [stage(1, five.slice(0, 4))],
    [stage(1, ['사 자', ...five.slice(1)])],
    [stage(1, ['lion', ...five.slice(1)])],
    [stage(1, ['가나다라마바사아', ...five.slice(1)])],
    [{ ...stage(1, five), topic: '' }],
  ];
  for (const stages of broken) assert.throws(() => validateStages(stages), /catalogue/, JSON.stringify(stages));
});

test('QList delivers the stages in the order of services.catalogue', async (t) => {
  const { post, stack } = await startTestStack(t);
  const { json } = await post('Multi/Bright/Leaf/QList.jsp');
  assert.equal(json.result, 1);
  const records = stack.services.catalogue;
  assert.equal(json.ListArray.length * 5, records.length);
  records.forEach((r, i) => {
    const item = json.ListArray[Math.floor(i / 5)];
    assert.equal(item.Stage, r.stage);
    assert.equal(item.Subject, r.topic);
    assert.equal(r.index, i % 5);
    assert.equal(item.AnswerList[r.index], r.answer);
    assert.equal(item.HintList[r.index], r.hint);
    assert.equal(item.ExampleList[r.index], r.clue);
    assert.equal(item.MultiexList[r.index], r.tiles.join(','));
  });
});

test('the database takes a changed catalogue file on the next start', (t) => {
  const dir = tempDir(t);
  const file = path.join(dir, 'catalogue.json');
  const write = (stages) => fs.writeFileSync(file, JSON.stringify({ stages }));
  write(seeded.stages.slice(0, 2));
  const db = openDatabase(path.join(dir, 'data'));
  t.after(() => db.close());
  assert.equal(loadCatalogue(db, file).stageCount, 2);
  write(seeded.stages.slice(0, 3));
  const again = loadCatalogue(db, file);
  assert.equal(again.stageCount, 3);
  assert.equal(again.records[10].answer, seeded.stages[2].questions[0].answer);
});

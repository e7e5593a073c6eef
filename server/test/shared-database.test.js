// The database as several processes share it (the realtime workers and the game server): changes
// made at the same moment from different processes all land.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { openDatabase } from '../src/db.js';
import { createMemberStore } from '../src/members.js';
import { tempDir } from './helpers.js';

const SRC = fileURLToPath(new URL('../src/', import.meta.url));
const WRITERS = 3;
const CHANGES = 400;

// One process that adds a point and a coin, in turn, to one of a few members, as fast as it can.
const WRITER = `
import { openDatabase } from ${JSON.stringify(`${SRC}db.js`)};
import { createMemberStore } from ${JSON.stringify(`${SRC}members.js`)};
const members = createMemberStore(openDatabase(process.argv[1]), { startingCoins: 0 });
let failures = 0;
for (let k = 0; k < ${CHANGES}; k++) {
  try {
    if (k % 2 === 0) members.addScore('m' + (k % 5), 1);
    else members.creditCoins('m' + (k % 5), 1);
  } catch (error) {
    failures += 1;
    if (failures === 1) console.error(error.code ?? error.message);
  }
}
console.log(failures);
`;

function runWriter(dir) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, ['--input-type=module', '-e', WRITER, dir], { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    child.stdout.on('data', (d) => (out += d));
    child.stderr.on('data', (d) => (err += d));
    child.on('error', reject);
    child.on('exit', (code) => (code === 0 ? resolve({ failures: Number(out.trim()), first: err.trim() }) : reject(new Error(err))));
  });
}

test('points and coins written by several processes at once are all kept', async (t) => {
  const dir = tempDir(t);
  const db = openDatabase(dir);
  t.after(() => db.close());
  const members = createMemberStore(db, { startingCoins: 0 });
  for (let i = 0; i < 5; i++) members.findOrCreate(`m${i}`);

  const results = await Promise.all(Array.from({ length: WRITERS }, () => runWriter(dir)));
  assert.deepEqual(results, Array.from({ length: WRITERS }, () => ({ failures: 0, first: '' })));
  const totals = db.prepare('SELECT SUM(score) AS score, SUM(coin) AS coin FROM members').get();
  assert.deepEqual({ ...totals }, { score: (WRITERS * CHANGES) / 2, coin: (WRITERS * CHANGES) / 2 });
});

// The realtime server as several processes sharing one Redis: players on different processes
// share the waiting room and race in one match, and a process that is killed mid-match takes only
// its own players with it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { tempDir } from './helpers.js';
import { startRedis, writeSettings, startServer, register, connect, answerBook, scoreOf, closed } from './realtime/cluster.js';
import { enterAll, matchAll, encodeId } from './realtime/harness.js';

const claim = (p, s, m) => p.send('gM', { a: 1, i: encodeId(p.memberId), m, s, t: 1 });

// Two dev stacks on one data directory and one Redis, the second started once the first listens.
async function twoProcesses(t, realtime = {}) {
  const redis = await startRedis(t);
  const dataDir = tempDir(t);
  const options = { dataDir, redisUrl: redis.url, settingsFile: writeSettings(tempDir(t), realtime) };
  const first = await startServer(t, options);
  const second = await startServer(t, options);
  return { redis, first, second };
}

// Plays the match on from `announcement` to its end, each question claimed by one of `players`.
async function playToTheEnd(players, announcement, answerOf) {
  let current = announcement;
  while (current.s <= 20) {
    claim(players[current.s % players.length], current.s, answerOf(current));
    const all = await Promise.all(players.map((p) => p.waitFor('N', (n) => n.s === current.s + 1)));
    for (const n of all) assert.deepEqual(n, all[0]);
    current = all[0];
  }
  return current;
}

test('the waiting room, an invitation and a race across two processes', async (t) => {
  const { first, second } = await twoProcesses(t);
  await register(first, ['하늘', '바다', '구름']);
  const sky = await connect(t, first.address('A'), '하늘');
  const sea = await connect(t, first.address('B'), '바다');
  const cloud = await connect(t, second.address('A'), '구름');
  await enterAll([sky, sea, cloud]);
  assert.deepEqual(await sky.waitFor('wrJ', (p) => p.n === '구름'), { n: '구름', c: 3 });
  assert.deepEqual(await cloud.waitFor('tP'), { c: 3 }, 'the connections of every process count');

  cloud.send('wrM', '안녕');
  for (const p of [sky, sea, cloud]) assert.equal(await p.waitFor('wrM'), '구름 : 안녕');

  // A second connection for a nickname held on the other process is refused.
  const twin = await connect(t, second.address('B'), '하늘');
  twin.send('waitingRoom', { i: encodeId('id-하늘'), n: '하늘', s: 0 });
  await assert.rejects(twin.waitFor('tP', () => true, 1000), /no "tP"/);

  sky.send('fI', { f: '구름' });
  assert.deepEqual(await sky.waitFor('fI'), {});
  assert.deepEqual(await cloud.waitFor('fIR'), { n: '하늘' });
  cloud.send('fIY', { n: '하늘' });
  const [md] = await Promise.all([sky.waitFor('md'), cloud.waitFor('md')]);
  assert.equal(`${md.n1},${md.n2},${md.n3}`, '하늘,구름,undefined');
  assert.deepEqual(await sea.waitFor('wW'), { c: 1 }, 'the one left waiting sees the count drop');

  // Both claim the first question at once: one wins, the other is late.
  const answerOf = await answerBook(first);
  claim(sky, 1, answerOf(md));
  claim(cloud, 1, answerOf(md));
  const [n1] = await Promise.all([sky.waitFor('N'), cloud.waitFor('N')]);
  const loser = n1.n === '하늘' ? cloud : sky;
  assert.equal((await loser.waitFor('gML')).n, loser.nickname);

  cloud.send('gC', { m: '잘하네' });
  assert.equal(await sky.waitFor('gC'), '구름 : 잘하네');
  const last = await playToTheEnd([sky, cloud], n1, answerOf);
  assert.deepEqual(last, { s: 21, q1: 0, q2: 0, n: last.n });
  assert.equal((await scoreOf(first, '하늘')) + (await scoreOf(second, '구름')), 20, 'every question scored once');
});

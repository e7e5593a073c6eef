// The realtime server as several processes sharing one Redis: players on different processes
// share the waiting room and race in one match, and a process that is killed mid-match takes only
// its own players with it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { tempDir } from './helpers.js';
import { startRedis, writeSettings, startServer, register, connect, answerBook, scoreOf, closed } from './realtime/cluster.js';
import { enterAll, matchAll, encodeId } from './realtime/harness.js';

const claim = (p, s, m) => p.send('gM', { a: 1, i: encodeId(p.memberId), m, s, t: 1 });

// Two dev stacks on one data directory and one Redis, the second started once the first listens;
// the first is given the Redis on its command line, the second in its settings.
async function twoProcesses(t, realtime = {}) {
  const redis = await startRedis(t);
  const dataDir = tempDir(t);
  const first = await startServer(t, { dataDir, redisUrl: redis.url, settingsFile: writeSettings(tempDir(t), realtime) });
  const second = await startServer(t, { dataDir, settingsFile: writeSettings(tempDir(t), realtime, { redisUrl: redis.url }) });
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

test('a process killed mid-match: its players lose the connection, the others see them leave and finish', async (t) => {
  const { first, second } = await twoProcesses(t);
  const names = ['하늘', '바다', '구름', '별빛', '들꽃', '이슬'];
  await register(first, names);
  const [sky, sea, cloud, star, flower, dew] = await Promise.all(
    names.map((n, i) => connect(t, (i % 2 === 0 ? first : second).address(i < 4 ? 'A' : 'B'), n)),
  );
  // 하늘 and 구름 race on the first process, 바다 and 별빛 on the second; 들꽃 (first) and 이슬
  // (second) only wait.
  await enterAll([sky, sea, cloud, star, flower, dew]);
  const mds = await matchAll([sky, sea, cloud, star]);
  for (const md of mds) assert.deepEqual(md, mds[0]);
  assert.deepEqual(await flower.waitFor('wW', (p) => p.c === 2), { c: 2 });

  const answerOf = await answerBook(first);
  const survivors = [sky, cloud];
  claim(star, 1, answerOf(mds[0]));
  const [n1] = await Promise.all([sky, sea, cloud, star].map((p) => p.waitFor('N')));
  assert.equal(n1.n, '별빛');

  const gone = [sea, star, dew].map((p) => closed(p));
  second.run.signal('SIGKILL');
  await Promise.all(gone);
  for (const p of survivors) {
    const left = [await p.waitFor('gL', () => true, 10000), await p.waitFor('gL', () => true, 10000)];
    assert.deepEqual(left.map((l) => l.n).sort(), ['별빛', '바다'].sort());
  }
  assert.deepEqual(await flower.waitFor('wrL', () => true, 10000), { n: '이슬', c: 1 });

  const last = await playToTheEnd(survivors, n1, answerOf);
  assert.equal(last.s, 21);
  for (const p of survivors) await p.sync({ inMatch: true });
  for (const p of survivors) assert.deepEqual(p.take('gE'), [], 'two are left: the match goes on');
  // Those in the match left the waiting room's socket.io room too, wherever the match was formed.
  for (const p of survivors) assert.deepEqual([...p.take('wW'), ...p.take('wrL')], []);

  // The nicknames of the killed process's players are free again.
  const again = await connect(t, first.address('A'), '바다');
  assert.equal((await again.enter()).n, '바다');
});

test('a process stopped mid-match takes its player out: the one left hears "gL" and "gE"', async (t) => {
  const { first, second } = await twoProcesses(t);
  await register(first, ['하늘', '바다']);
  const sky = await connect(t, first.address('A'), '하늘');
  const sea = await connect(t, second.address('A'), '바다');
  await enterAll([sky, sea]);
  await matchAll([sky, sea]);
  const lost = closed(sea);
  second.run.signal('SIGTERM');
  assert.equal(await lost, 'io server disconnect');
  assert.deepEqual(await sky.waitFor('gL'), { n: '바다' });
  assert.deepEqual(await sky.waitFor('gE'), {});
  assert.equal((await second.run.exited).code, 0);
});

test('the bots of a match whose process is killed play on from another process', async (t) => {
  const bots = { enabled: true, accuracy: 1, answerDelayMinSeconds: 0.3, answerDelayMaxSeconds: 0.5, chatChance: 0 };
  const { redis, first, second } = await twoProcesses(t, { bots });
  await register(first, ['하늘', '바다']);
  const sky = await connect(t, first.address('A'), '하늘');
  const sea = await connect(t, second.address('A'), '바다');
  await enterAll([sky, sea]);
  const [md] = await matchAll([sky, sea]);
  assert.ok(md.n4, 'two bots fill the match up to four');

  // Kill the process that runs the bots; the person on the other one stays.
  const [key] = await redis.client.keys('brightleaf:match:*');
  const owner = await redis.client.hGet(key, 'owner');
  const [killed, survivor, gone] = owner.includes(`:${first.pid}:`) ? [first, sea, sky] : [second, sky, sea];
  const lost = closed(gone);
  killed.run.signal('SIGKILL');
  await lost;
  assert.deepEqual(await survivor.waitFor('gL', () => true, 10000), { n: gone.nickname });
  // Nobody but the bots answers from here on.
  const end = await survivor.waitFor('N', (n) => n.s === 21, 30000);
  assert.notEqual(end.n, survivor.nickname);
  assert.notEqual(await redis.client.hGet(key, 'owner'), owner, 'the match has a new owner');
});

test('workers behind one address: the room spans them, a killed worker is replaced, SIGTERM stops them all', async (t) => {
  const redis = await startRedis(t);
  const server = await startServer(t, { dataDir: tempDir(t), redisUrl: redis.url, settingsFile: writeSettings(tempDir(t), {}), workers: 2 });
  const names = ['하늘', '바다', '구름', '별빛'];
  await register(server, names);
  // Round robin takes turns per address, second worker first: 하늘 (A) and 바다 (B) on the second,
  // 구름 (A) and 별빛 (B, polling through the primary) on the first.
  const players = [];
  for (const [i, n] of names.entries()) {
    players.push(await connect(t, server.address(i % 2 ? 'B' : 'A'), n, { transports: i === 3 ? ['polling'] : ['websocket'] }));
  }
  await enterAll(players);
  const other404 = await fetch(`${server.address('B')}/anything`);
  assert.equal(other404.status, 404, 'a worker answers what is not socket.io');
  await other404.arrayBuffer();
  players[3].send('wrM', '안녕');
  for (const p of players) assert.equal(await p.waitFor('wrM'), '별빛 : 안녕');
  const mds = await matchAll(players);
  for (const md of mds) assert.deepEqual(md, mds[0]);

  const pids = server.run.stderr().match(/2 realtime workers: (\d+), (\d+)/);
  assert.ok(pids, server.run.stderr());
  const [other, victim] = [Number(pids[1]), Number(pids[2])];
  const gone = [];
  const twoGone = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`only ${gone.map((g) => g.nickname)} lost the connection`)), 10000);
    for (const p of players) {
      closed(p).then(() => {
        if (gone.push(p) !== 2) return;
        clearTimeout(timer);
        resolve();
      }, () => {});
    }
  });
  process.kill(victim, 'SIGKILL');
  await twoGone;
  assert.deepEqual(gone.map((g) => g.nickname).sort(), ['하늘', '바다'].sort(), 'the killed worker held its two connections');
  for (const p of players.filter((x) => !gone.includes(x))) {
    const left = [await p.waitFor('gL', () => true, 10000), await p.waitFor('gL', () => true, 10000)];
    assert.deepEqual(left.map((l) => l.n).sort(), gone.map((g) => g.nickname).sort());
  }
  // Its replacement starts, and the two take turns at new connections again.
  const replacementLine = /starting another[\s\S]*?realtime process \S+?:(\d+):\S+ on Redis/;
  for (let waited = 0; !replacementLine.test(server.run.stderr()); waited += 50) {
    assert.ok(waited < 10000, `no replacement: ${server.run.stderr()}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const replacement = Number(server.run.stderr().match(replacementLine)[1]);
  assert.notEqual(replacement, victim);
  const back = await connect(t, server.address('A'), gone[0].nickname);
  const back2 = await connect(t, server.address('A'), gone[1].nickname);
  await enterAll([back, back2]);

  server.run.signal('SIGTERM');
  assert.equal((await server.run.exited).code, 0, server.run.stderr());
  for (const pid of [other, replacement]) assert.throws(() => process.kill(pid, 0), { code: 'ESRCH' }, `worker ${pid} is gone`);
});

test('a process whose lease lapsed while it was cut off closes its connections', async (t) => {
  const { redis, first, second } = await twoProcesses(t);
  await register(first, ['하늘', '바다']);
  const sky = await connect(t, first.address('A'), '하늘');
  const sea = await connect(t, second.address('A'), '바다');
  await enterAll([sky, sea]);
  // As if the second process had not reached Redis for longer than its lease.
  const [lease] = (await redis.client.keys('brightleaf:proc:*')).filter((k) => k.includes(`:${second.pid}:`));
  const lost = closed(sea);
  await redis.client.del(lease);
  assert.deepEqual(await sky.waitFor('wrL', () => true, 10000), { n: '바다', c: 1 });
  await lost;
  const again = await connect(t, second.address('A'), '바다');
  assert.equal((await again.enter()).n, '바다', 'the player comes back as new');
});

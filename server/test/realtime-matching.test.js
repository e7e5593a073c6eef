import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startRealtime, memoryServices, membersNamed, enterAll, matchAll, smallCatalogue } from './realtime/harness.js';

const NAMES = ['하늘', '바다', '구름', '별빛', '노을'];

function rows(md) {
  return [1, 2, 3, 4].filter((i) => `n${i}` in md).map((i) => [md[`n${i}`], md[`s${i}`]]);
}

test('four waiting players are matched at once, with the same first question for all', async (t) => {
  const catalogue = smallCatalogue();
  // A long wait shows that four do not wait for the timer.
  const rt = await startRealtime({ services: memoryServices(membersNamed(NAMES), catalogue), settings: { matchWaitSeconds: 60 } });
  t.after(() => rt.close());
  const players = await Promise.all(NAMES.slice(0, 4).map((n) => rt.player(n)));
  await enterAll(players);
  const found = await matchAll(players);

  for (const md of found) assert.deepEqual(md, found[0]);
  const md = found[0];
  assert.equal(md.s, 1);
  assert.deepEqual(rows(md).sort(), [['구름', 30], ['바다', 20], ['별빛', 40], ['하늘', 10]]);
  // "q1" and "q2" name a record of the client's list and a question inside it.
  const entry = catalogue[md.q1 * 5 + md.q2];
  assert.ok(entry, `q1 ${md.q1}, q2 ${md.q2} is inside the catalogue`);
});

test('two or three players are matched after the wait; a cancelled player is left out', async (t) => {
  const rt = await startRealtime({ services: memoryServices(membersNamed(NAMES)), settings: { matchWaitSeconds: 0.3 } });
  t.after(() => rt.close());
  const [a, b, c, d] = await Promise.all(NAMES.slice(0, 4).map((n) => rt.player(n)));
  await enterAll([a, b, c, d]);

  for (const p of [a, b, c]) p.send('joinGameRoom', { n: p.nickname, s: 0 });
  b.send('cancelMatching');
  const mdA = await a.waitFor('md');
  assert.deepEqual(rows(mdA).map(([n]) => n).sort(), ['구름', '하늘']);
  assert.deepEqual(await c.waitFor('md'), mdA);
  await b.sync();
  await d.sync();
  assert.deepEqual(b.take('md'), []);
  assert.deepEqual(d.take('md'), []);
  // The two who stayed in the room see the count drop by the two who left for the match.
  assert.deepEqual(await d.waitFor('wW'), { c: 2 });
});

test('a lone player waits until somebody comes when bots are off', async (t) => {
  const rt = await startRealtime({ services: memoryServices(membersNamed(NAMES)), settings: { bots: { fillAfterSeconds: 0.05 } } });
  t.after(() => rt.close());
  const [a, b] = await Promise.all(['하늘', '바다'].map((n) => rt.player(n)));
  await enterAll([a, b]);
  a.send('joinGameRoom', { n: '하늘', s: 0 });
  await new Promise((r) => setTimeout(r, 200));
  assert.deepEqual(a.take('md'), []);
  b.send('joinGameRoom', { n: '바다', s: 0 });
  assert.deepEqual(rows(await a.waitFor('md')).map(([n]) => n).sort(), ['바다', '하늘']);
});

test('with bots on, a lone player races bots through a whole match', async (t) => {
  const services = memoryServices(membersNamed(['하늘', '꼬마봇']));
  const rt = await startRealtime({
    services,
    settings: {
      bots: {
        enabled: true,
        fillAfterSeconds: 0.05,
        // A registered member's nickname is never given to a bot.
        nicknames: ['꼬마봇', '퀴즈봇', '한글봇'],
        accuracy: 0.5,
        answerDelayMinSeconds: 0.001,
        answerDelayMaxSeconds: 0.01,
        chatChance: 1,
        greetings: ['반가워요'],
        winLines: ['이겼다'],
      },
    },
  });
  t.after(() => rt.close());
  const me = await rt.player('하늘');
  await me.enter();
  me.send('joinGameRoom', { n: '하늘', s: 0 });
  const md = await me.waitFor('md');
  const names = rows(md).map(([n]) => n);
  assert.equal(names.length, 4);
  assert.equal(new Set(names).size, 4);
  assert.ok(names.includes('하늘'));
  assert.ok(!names.includes('꼬마봇'));
  const bots = names.filter((n) => n !== '하늘');

  // The bots win every question, one "N" each, in order, and the last one ends the match.
  for (let s = 2; s <= 21; s++) {
    const n = await me.waitFor('N');
    assert.equal(n.s, s);
    assert.ok(bots.includes(n.n), `${n.n} is a bot`);
  }
  await me.sync({ inMatch: true });
  assert.deepEqual(me.take('N'), []);
  // They say something at the start, and their wrong words show in the chat like anybody's.
  const chat = me.take('gC');
  assert.ok(chat.some((l) => bots.some((b) => l === `${b} : 반가워요`)), JSON.stringify(chat));
  assert.ok(chat.some((l) => bots.some((b) => l === `${b} : 이겼다`)), JSON.stringify(chat));
  for (const line of me.take('gM')) assert.ok(bots.some((b) => line.startsWith(`${b} : `)), line);
  assert.deepEqual(services.calls.addScore, []);
  me.send('eR');
});

test('with bots on, two people are matched with two bots, and the match ends when both have left', async (t) => {
  const lines = [];
  const rt = await startRealtime({
    services: memoryServices(membersNamed(NAMES)),
    settings: { matchWaitSeconds: 0.05, bots: { enabled: true, fillAfterSeconds: 60, answerDelayMinSeconds: 30 } },
    log: (line) => lines.push(String(line)),
  });
  t.after(() => rt.close());
  const [a, b] = await Promise.all(NAMES.slice(0, 2).map((n) => rt.player(n)));
  await enterAll([a, b]);
  for (const p of [a, b]) p.send('joinGameRoom', { n: p.nickname, s: 0 });
  const md = await a.waitFor('md');
  assert.deepEqual(await b.waitFor('md'), md);
  const names = rows(md).map(([n]) => n);
  assert.equal(names.length, 4);
  assert.equal(new Set(names).size, 4);
  assert.ok(names.includes('하늘') && names.includes('바다'));

  // One person leaving mid-race leaves the other racing the bots; nobody is left alone.
  b.send('eG');
  assert.deepEqual(await a.waitFor('gL'), { n: '바다' });
  await a.sync({ inMatch: true });
  assert.deepEqual(a.take('gE'), []);
  assert.ok(!lines.some((l) => / ended$/.test(l)), lines.join('\n'));
  a.send('eG');
  for (let waited = 0; waited < 2000 && !lines.some((l) => / ended$/.test(l)); waited += 10) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  assert.ok(lines.some((l) => /match \d+ ended$/.test(l)), lines.join('\n'));
});

import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  startRealtime,
  memoryServices,
  membersNamed,
  enterAll,
  matchAll,
  smallCatalogue,
  encodeId,
} from './realtime/harness.js';

const NAMES = ['하늘', '바다', '구름', '별빛'];
const catalogue = smallCatalogue();
const answerOf = (announcement) => catalogue[announcement.q1 * 5 + announcement.q2].answer;

async function startRace(t, { names = NAMES, members = membersNamed(names), settings } = {}) {
  const services = memoryServices(members, catalogue);
  const rt = await startRealtime({ services, settings });
  t.after(() => rt.close());
  const players = await Promise.all(names.map((n) => rt.player(n)));
  await enterAll(players);
  const [md] = await matchAll(players);
  return { rt, services, players, md };
}

const claim = (p, s, m, i = encodeId(p.memberId)) => p.send('gM', { a: 1, i, m, s, t: 1 });

test('a full match of four: one winner per question, "N" numbered 2 to 21, every point stored', async (t) => {
  const { services, players, md } = await startRace(t);
  let current = md;
  const history = [];
  const claimsPerQuestion = [];
  for (let s = 1; s <= 20; s++) {
    const answer = answerOf(current);
    // A random group races for the question; somebody may try a wrong word first.
    const racers = players.filter(() => Math.random() < 0.6);
    if (racers.length === 0) racers.push(players[s % 4]);
    if (Math.random() < 0.5) players[0].send('gM', { a: 0, m: '틀린말', t: 1 });
    for (const p of racers) claim(p, s, answer);
    claimsPerQuestion.push(racers.map((p) => p.nickname));
    const announcements = await Promise.all(players.map((p) => p.waitFor('N')));
    for (const n of announcements) assert.deepEqual(n, announcements[0]);
    current = announcements[0];
    assert.equal(current.s, s + 1);
    assert.ok(racers.some((p) => p.nickname === current.n), `question ${s} won by a racer`);
    history.push(current);
  }
  assert.deepEqual(history.at(-1), { s: 21, q1: 0, q2: 0, n: history.at(-1).n });

  for (const p of players) await p.sync({ inMatch: true });
  for (const p of players) assert.deepEqual(p.take('N'), [], 'no announcement after the last one');
  // Everybody who was right but not first heard so; the points went to the winners only.
  const late = players.reduce((sum, p) => sum + p.take('gML').length, 0);
  assert.equal(late, claimsPerQuestion.flat().length - 20);
  assert.deepEqual(
    services.calls.addScore.map(([id]) => id),
    history.map((n) => `id-${n.n}`),
  );
  // Twenty distinct questions from a catalogue of thirty.
  const asked = [md, ...history.slice(0, 19)].map((n) => `${n.q1}/${n.q2}`);
  assert.equal(new Set(asked).size, 20);
});

test('two right words at once: exactly one wins, the other is late', async (t) => {
  const { players, md } = await startRace(t, { names: ['하늘', '바다', '구름'] });
  const [a, b, c] = players;
  claim(a, 1, answerOf(md));
  claim(b, 1, answerOf(md));
  const n = await c.waitFor('N');
  const [winner, loser] = n.n === a.nickname ? [a, b] : [b, a];
  assert.equal(n.s, 2);
  assert.deepEqual(await loser.waitFor('gML'), { n: loser.nickname, m: `${loser.nickname} : ${answerOf(md)}` });
  assert.equal(await winner.waitFor('gM'), `${loser.nickname} : ${answerOf(md)}`);
  assert.equal(await c.waitFor('gM'), `${loser.nickname} : ${answerOf(md)}`);
  for (const p of players) await p.sync({ inMatch: true });
  for (const p of players) assert.equal(p.take('N').length, p === c ? 0 : 1);
});

test('words that do not win: wrong, wrong question, or sent for somebody else', async (t) => {
  const { services, players, md } = await startRace(t, { names: ['하늘', '바다'] });
  const [a, b] = players;
  const right = answerOf(md);
  const cases = [
    { why: 'a wrong word', send: () => a.send('gM', { a: 0, m: '아무말', t: 1 }), chat: '하늘 : 아무말' },
    { why: 'a claimed word that is wrong', send: () => claim(a, 1, '엉터리'), chat: '하늘 : 엉터리' },
    { why: 'the right word for a later question', send: () => claim(a, 2, right), chat: `하늘 : ${right}` },
    { why: 'another member\'s id', send: () => claim(a, 1, right, encodeId(b.memberId)), error: true },
    { why: 'an id that does not decode', send: () => claim(a, 1, right, '@@@'), error: true },
  ];
  for (const c of cases) {
    c.send();
    if (c.error) assert.deepEqual(await a.waitFor('aERR'), {}, c.why);
    else for (const p of players) assert.equal(await p.waitFor('gM'), c.chat, c.why);
  }
  for (const p of players) await p.sync({ inMatch: true });
  for (const p of players) assert.deepEqual(p.take('N'), []);
  assert.deepEqual(b.take('aERR'), []);
  assert.deepEqual(services.calls.addScore, []);
  // The question is still open.
  claim(b, 1, right);
  assert.equal((await a.waitFor('N')).n, '바다');
});

test('match chat is relayed to the match as "nickname : text"', async (t) => {
  const { rt, players } = await startRace(t, { names: ['하늘', '바다'], members: membersNamed(['하늘', '바다', '구름']) });
  const outsider = await rt.player('구름');
  await outsider.enter();
  players[1].send('gC', { m: '화이팅!' });
  for (const p of players) assert.equal(await p.waitFor('gC'), '바다 : 화이팅!');
  await outsider.sync();
  assert.deepEqual(outsider.take('gC'), []);
});

test('answer views are paid from the member\'s coins, refused when short, and never for another', async (t) => {
  const members = [
    { memberId: 'id-하늘', nickname: '하늘', coin: 25 },
    { memberId: 'id-바다', nickname: '바다', coin: 5 },
  ];
  const { services, players } = await startRace(t, { names: ['하늘', '바다'], members });
  const [a, b] = players;
  const view = (p, i = encodeId(p.memberId)) => p.send('gA', { i, t: 1 });

  view(a);
  assert.deepEqual(await a.waitFor('gAS'), { c: 15 });
  view(a);
  assert.deepEqual(await a.waitFor('gAS'), { c: 5 });
  view(a);
  assert.deepEqual(await a.waitFor('gAL'), { c: 5 });
  view(b);
  assert.deepEqual(await b.waitFor('gAL'), { c: 5 });
  view(b, encodeId(a.memberId));
  assert.deepEqual(await b.waitFor('gAE'), {});
  view(b, 'not base64!');
  assert.deepEqual(await b.waitFor('gAE'), {});
  assert.equal(services.member('id-하늘').coin, 5);
  assert.equal(services.member('id-바다').coin, 5);
  assert.deepEqual(services.calls.spendCoins, [['id-하늘', 10], ['id-하늘', 10], ['id-하늘', 10], ['id-바다', 10]]);

  // A failing database is a failed view for this player, nothing more.
  services.members.spendCoins = () => {
    throw new Error('database is locked');
  };
  view(a);
  assert.deepEqual(await a.waitFor('gAE'), {});
});

test('players leaving: "gL" to the others, "gE" to the last one, nothing after the result', async (t) => {
  const { players, md } = await startRace(t, { names: ['하늘', '바다', '구름'] });
  const [a, b, c] = players;
  a.send('eG');
  assert.deepEqual(await b.waitFor('gL'), { n: '하늘' });
  assert.deepEqual(await c.waitFor('gL'), { n: '하늘' });
  // A word from somebody who left no longer counts.
  claim(a, 1, answerOf(md));
  c.close();
  assert.deepEqual(await b.waitFor('gL'), { n: '구름' });
  assert.deepEqual(await b.waitFor('gE'), {});
  claim(b, 1, answerOf(md));
  // Entering the waiting room again is a round trip: the claim was handled before it.
  await b.enter();
  assert.deepEqual(b.take('N'), []);
});

test('leaving from the result tells nobody', async (t) => {
  const { players, md } = await startRace(t, { names: ['하늘', '바다'] });
  const [a, b] = players;
  let current = md;
  for (let s = 1; s <= 20; s++) {
    claim(a, s, answerOf(current));
    current = await b.waitFor('N');
  }
  assert.equal(current.s, 21);
  a.send('eR');
  await a.enter();
  claim(b, 21, '아무말');
  b.send('eR');
  await b.enter();
  assert.deepEqual([...a.take('gL'), ...a.take('gE'), ...b.take('gL'), ...b.take('gE')], []);
});

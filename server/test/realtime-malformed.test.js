import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startRealtime, memoryServices, membersNamed, enterAll, matchAll, smallCatalogue, encodeId } from './realtime/harness.js';

// The events whose payload is read ("wrM" is any text; "cancelMatching", "eG" and "eR" read none).
const EVENTS = ['waitingRoom', 'joinGameRoom', 'fI', 'fIY', 'fIC', 'gM', 'gC', 'gA'];
const BAD_PAYLOADS = [
  undefined,
  '',
  '{',
  'null',
  '[]',
  '42',
  '"text"',
  '{"n": 5, "s": "1", "f": [], "m": {"x": 1}, "i": 7, "a": "1"}',
  '{"__proto__": {"polluted": true}, "constructor": {"prototype": {"polluted": true}}}',
  '{"a": 1, "s": 1.5, "m": "가나", "i": "aWQt7ZWY64qY"}',
  '{"a": 1, "s": 1e400, "m": "가나", "i": "aWQt7ZWY64qY"}',
  { nested: { deep: [1, 2, 3] } },
  Buffer.from('{"n":"하늘"}'),
  'x'.repeat(200_000),
];
// Names that are not events but are properties of every object.
const ODD_NAMES = ['constructor', '__proto__', 'toString', 'hasOwnProperty', 'WaitingRoom', 'GM'];

test('malformed payloads and odd event names are ignored and nobody else notices', async (t) => {
  const catalogue = smallCatalogue();
  const rt = await startRealtime({ services: memoryServices(membersNamed(['하늘', '바다', '구름']), catalogue) });
  t.after(() => rt.close());
  const [a, b, c] = await Promise.all(['하늘', '바다', '구름'].map((n) => rt.player(n)));
  // One bad peer never enters; one is in the room; one plays a match against a good player.
  const stranger = await rt.player('낯선이');
  await enterAll([a, b, c]);
  const [md] = await matchAll([a, b]);

  for (const sender of [stranger, c, a]) {
    for (const name of [...EVENTS, ...ODD_NAMES]) {
      for (const payload of BAD_PAYLOADS) sender.socket.emit(name, payload);
      sender.socket.emit(name, '{', '{"n":"하늘","f":"바다","m":"가나"}', 3);
    }
  }
  await a.sync({ inMatch: true });
  await c.sync();
  assert.equal(Object.prototype.polluted, undefined);
  assert.deepEqual(rt.lines.filter((l) => l.includes('failed')), []);

  // The match goes on where it was, and the room still works.
  b.send('gM', { a: 1, i: encodeId(b.memberId), m: catalogue[md.q1 * 5 + md.q2].answer, s: 1, t: 1 });
  const [na, nb] = await Promise.all([a.waitFor('N'), b.waitFor('N')]);
  assert.deepEqual(na, nb);
  assert.equal(a.take('N').length, 0);
  c.send('wrM', '아직 살아있나요');
  assert.equal(await c.waitFor('wrM', (l) => l.includes('살아')), '구름 : 아직 살아있나요');
  // Chat that is not text is dropped too.
  for (const payload of [undefined, Buffer.from('가'), { m: '가' }, 7]) c.socket.emit('wrM', payload);
  await c.sync();
  assert.deepEqual(c.take('wrM'), []);
});

test('a failing database is one player\'s problem, not the server\'s', async (t) => {
  const services = memoryServices(membersNamed(['하늘', '바다']));
  const rt = await startRealtime({ services });
  t.after(() => rt.close());
  const [a, b] = await Promise.all(['하늘', '바다'].map((n) => rt.player(n)));
  await enterAll([a, b]);
  const [md] = await matchAll([a, b]);
  services.members.addScore = () => {
    throw new Error('disk I/O error');
  };
  // The point is lost with a log line, but the question is still won by the first right word.
  a.send('gM', { a: 1, i: encodeId(a.memberId), m: services.catalogue[md.q1 * 5 + md.q2].answer, s: 1, t: 1 });
  assert.equal((await b.waitFor('N')).n, '하늘');
  assert.equal(rt.lines.filter((l) => l.includes('could not add a point')).length, 1);

  services.members.findByNickname = () => {
    throw new Error('disk I/O error');
  };
  const c = await rt.player('구름');
  c.send('waitingRoom', { i: encodeId(c.memberId), n: '구름', s: 0 });
  b.send('gC', { m: '계속' });
  assert.equal(await a.waitFor('gC'), '바다 : 계속');
});

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startRealtime, memoryServices, membersNamed, enterAll } from './realtime/harness.js';

const NAMES = ['하늘', '바다', '구름', '별빛'];

async function lobbyOf(t, settings) {
  const rt = await startRealtime({ services: memoryServices(membersNamed(NAMES)), settings });
  t.after(() => rt.close());
  const players = await Promise.all(NAMES.map((n) => rt.player(n)));
  await enterAll(players);
  return players;
}

async function invited(inviter, friend) {
  inviter.send('fI', { f: friend.nickname });
  await inviter.waitFor('fI');
  assert.deepEqual(await friend.waitFor('fIR'), { n: inviter.nickname });
}

test('an accepted invitation makes a match of the two', async (t) => {
  const [a, b, c, d] = await lobbyOf(t);
  await invited(a, b);
  // Somebody else answering in the inviter's name changes nothing.
  c.send('fIC', { n: a.nickname });
  d.send('fIY', { n: a.nickname });
  assert.deepEqual(await d.waitFor('fIMC'), {});
  await c.sync();
  b.send('fIY', { n: a.nickname });
  const md = await a.waitFor('md');
  assert.deepEqual(await b.waitFor('md'), md);
  assert.deepEqual(
    { n1: md.n1, s1: md.s1, n2: md.n2, s2: md.s2, n3: md.n3 },
    { n1: '하늘', s1: 10, n2: '바다', s2: 20, n3: undefined },
  );
  assert.deepEqual(await c.waitFor('wW'), { c: 2 });
  assert.deepEqual(a.take('fIC'), []);
  // A player in a match is no longer in the waiting room.
  c.send('fI', { f: a.nickname });
  assert.deepEqual(await c.waitFor('fIN'), {});
});

test('declined, timed out, or dropped because the friend starts matching or leaves: the inviter hears "fIC"', async (t) => {
  const [a, b, c, d] = await lobbyOf(t, { invitationTimeoutSeconds: 0.15 });
  const endings = [
    ['declined', (friend, inviter) => friend.send('fIC', { n: inviter.nickname })],
    ['timed out', () => {}],
    ['friend matching', (friend) => friend.send('joinGameRoom', { n: friend.nickname, s: 0 })],
    ['friend gone', (friend) => friend.close()],
  ];
  const pairs = [[a, b], [c, d], [a, d], [c, b]];
  for (const [i, [why, end]] of endings.entries()) {
    const [inviter, friend] = pairs[i];
    await invited(inviter, friend);
    end(friend, inviter);
    assert.deepEqual(await inviter.waitFor('fIC', () => true, 3000), {}, why);
    if (why === 'friend matching') friend.send('cancelMatching');
  }
  // An answer to an invitation that is over is refused.
  await invited(a, c);
  a.send('cancelMatching');
  await a.sync();
  c.send('fIY', { n: a.nickname });
  assert.deepEqual(await c.waitFor('fIMC'), {});
});

test('refusals: not in the room, matching, already invited; and the inviter gone', async (t) => {
  const [a, b, c, d] = await lobbyOf(t);
  const cases = [
    ['fIN', 'nobody of that name', () => ({ from: a, friend: '없는사람' })],
    ['fIN', 'oneself', () => ({ from: a, friend: a.nickname })],
    [
      'fIM',
      'the friend is matching',
      async () => {
        b.send('joinGameRoom', { n: b.nickname, s: 0 });
        await b.sync();
        return { from: a, friend: b.nickname };
      },
    ],
    ['fIM', 'the friend waits for its own friend', () => ({ from: a, friend: c.nickname })],
    ['fII', 'the friend has another invitation', () => ({ from: a, friend: d.nickname })],
  ];
  await invited(c, d);
  for (const [answer, why, arrange] of cases) {
    const { from, friend } = await arrange();
    from.send('fI', { f: friend });
    assert.deepEqual(await from.waitFor(answer), {}, why);
  }
  b.send('cancelMatching');
  // The inviter leaves the room before the friend accepts.
  c.close();
  await d.waitFor('wrL', (p) => p.n === c.nickname);
  d.send('fIY', { n: c.nickname });
  assert.deepEqual(await d.waitFor('fIWN'), {});
});

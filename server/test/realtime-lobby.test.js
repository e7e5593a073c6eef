import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startRealtime, memoryServices, membersNamed, enterAll, matchAll, encodeId } from './realtime/harness.js';

const NAMES = ['하늘', '바다', '구름', '별빛'];

test('the waiting room: entries, counts, chat and leaving, shared by both addresses', async (t) => {
  const rt = await startRealtime({ services: memoryServices(membersNamed(NAMES)) });
  t.after(() => rt.close());
  const a = await rt.player('하늘');
  const b = await rt.player('바다', { url: rt.urlB });
  // The game's client speaks websocket only; a polling client must be served as well.
  const c = await rt.player('구름', { transports: ['polling', 'websocket'] });

  assert.deepEqual(await a.enter(), { n: '하늘', c: 1 });
  assert.deepEqual(await a.waitFor('tP'), { c: 3 });
  assert.deepEqual(await b.enter(), { n: '바다', c: 2 });
  assert.deepEqual(await a.waitFor('wrJ', (p) => p.n === '바다'), { n: '바다', c: 2 });
  await c.enter();

  b.send('wrM', '안녕 "모두" : 반가워');
  for (const p of [a, b, c]) {
    assert.equal(await p.waitFor('wrM'), '바다 : 안녕 "모두" : 반가워');
  }

  b.close();
  assert.deepEqual(await a.waitFor('wrL'), { n: '바다', c: 2 });
  assert.deepEqual(await c.waitFor('wrL'), { n: '바다', c: 2 });
});

test('a nickname must be registered and held by one connection only', async (t) => {
  const rt = await startRealtime({ services: memoryServices(membersNamed(['하늘'])) });
  t.after(() => rt.close());
  const first = await rt.player('하늘');
  await first.enter();

  const stranger = await rt.player('낯선이');
  stranger.send('waitingRoom', { n: '낯선이', s: 999 });
  const twin = await rt.player('하늘', { url: rt.urlB });
  twin.send('waitingRoom', { i: encodeId('id-하늘'), n: '하늘', s: 0 });
  await first.sync();
  await new Promise((r) => setTimeout(r, 50));
  assert.deepEqual(stranger.take('wrJ'), []);
  assert.deepEqual(twin.take('wrJ'), []);
  assert.deepEqual(first.take('wrJ'), []);
  // A refused connection cannot chat either.
  twin.send('wrM', '가짜');
  await first.sync();
  assert.deepEqual(first.take('wrM').filter((l) => l.includes('가짜')), []);

  // Once the first connection is gone the nickname is free again.
  first.close();
  const again = await rt.player('하늘');
  assert.deepEqual(await again.enter(), { n: '하늘', c: 1 });
});

test('the score shown is the stored one, and chat is cut to its limit', async (t) => {
  const rt = await startRealtime({
    services: memoryServices([{ memberId: 'm1', nickname: '하늘', score: 77 }, ...membersNamed(['바다', '구름'])]),
    settings: { chatMaxLength: 5, matchWaitSeconds: 0.05 },
  });
  t.after(() => rt.close());
  const [a, b, c] = [await rt.player('하늘', { memberId: 'm1' }), await rt.player('바다'), await rt.player('구름')];
  await enterAll([a, b, c]);

  a.send('wrM', '가나다라마바사😀');
  assert.equal(await b.waitFor('wrM'), '하늘 : 가나다라마');
  assert.equal(await a.waitFor('wrM'), '하늘 : 가나다라마');
  a.send('wrM', '');
  await a.sync();
  assert.deepEqual(a.take('wrM'), []);

  a.send('joinGameRoom', { n: '하늘', s: 99999 });
  b.send('joinGameRoom', { n: '바다', s: 0 });
  const md = await a.waitFor('md');
  const row = [1, 2].find((i) => md[`n${i}`] === '하늘');
  assert.equal(md[`s${row}`], 77);
  // Players who leave for a match only change the count of those still waiting.
  assert.deepEqual(await c.waitFor('wW'), { c: 1 });
  assert.deepEqual(c.take('wrL'), []);
});

test('requests outside socket.io get 404 instead of hanging', async (t) => {
  const rt = await startRealtime({ services: memoryServices([]) });
  t.after(() => rt.close());
  const reply = await fetch(`${rt.urlB}/index.html`);
  assert.equal(reply.status, 404);
});

test('closing ends every connection and every timer, even mid-match', async (t) => {
  const rt = await startRealtime({
    services: memoryServices(membersNamed(['하늘'])),
    settings: { bots: { enabled: true, fillAfterSeconds: 0, answerDelayMinSeconds: 0.2, answerDelayMaxSeconds: 0.3 } },
  });
  const me = await rt.player('하늘');
  await me.enter();
  me.send('joinGameRoom', { n: '하늘', s: 0 });
  await me.waitFor('md');
  const gone = new Promise((resolve) => me.socket.once('disconnect', resolve));
  t.after(() => rt.close());
  await rt.realtime.close();
  assert.equal(await gone, 'io server disconnect');
  // Nothing fires into the closed server: the bots' first tries were due within 0.3 s.
  await new Promise((r) => setTimeout(r, 400));
  assert.deepEqual(me.take('N'), []);
  assert.deepEqual(rt.lines.filter((l) => l.includes('failed')), []);
});

test('the waiting room admits a nickname only with its own member id', async (t) => {
  const rt = await startRealtime({ services: memoryServices(membersNamed(['하늘', '바다'])) });
  t.after(() => rt.close());
  const owner = await rt.player('바다');
  await owner.enter();

  const attempts = [
    { name: 'no id', payload: { n: '하늘', s: 0 } },
    { name: 'another member\'s id', payload: { i: encodeId('id-바다'), n: '하늘', s: 0 } },
    { name: 'not Base64', payload: { i: '@@@', n: '하늘', s: 0 } },
    { name: 'an id that is not a text', payload: { i: 7, n: '하늘', s: 0 } },
    { name: 'an empty id', payload: { i: '', n: '하늘', s: 0 } },
    { name: 'an unknown id', payload: { i: encodeId('id-아무개'), n: '하늘', s: 0 } },
  ];
  const impostors = [];
  for (const attempt of attempts) {
    const impostor = await rt.player('하늘');
    impostor.send('waitingRoom', attempt.payload);
    impostor.send('wrM', `${attempt.name}: 가짜`);
    impostors.push(impostor);
  }
  await new Promise((r) => setTimeout(r, 50));
  await owner.sync();
  for (const impostor of impostors) assert.deepEqual(impostor.take('wrJ'), []);
  assert.deepEqual(owner.take('wrJ'), []);
  assert.deepEqual(owner.take('wrM').filter((l) => l.includes('가짜')), []);
  assert.equal(rt.lines.filter((l) => l.includes('does not own')).length, attempts.length);

  // None of them locked the real owner out.
  const real = await rt.player('하늘');
  assert.deepEqual(await real.enter(), { n: '하늘', c: 2 });
});

test('each connection may chat a burst of lines, then at the refill rate', async (t) => {
  const rt = await startRealtime({
    services: memoryServices(membersNamed(['하늘', '바다'])),
    settings: { chatBurstLines: 3, chatLinesPerSecond: 1 },
  });
  t.after(() => rt.close());
  const [a, b] = [await rt.player('하늘'), await rt.player('바다')];
  await enterAll([a, b]);
  const relayedFromA = async () => {
    await new Promise((r) => setTimeout(r, 100));
    await b.sync();
    return b.take('wrM').filter((l) => l.startsWith('하늘 : '));
  };

  for (let i = 1; i <= 10; i++) a.send('wrM', `줄${i}`);
  assert.deepEqual(await relayedFromA(), ['하늘 : 줄1', '하늘 : 줄2', '하늘 : 줄3']);

  // A second refills one line; the other player's lines (its syncs) never counted against it.
  await new Promise((r) => setTimeout(r, 1000));
  for (let i = 11; i <= 13; i++) a.send('wrM', `줄${i}`);
  assert.deepEqual(await relayedFromA(), ['하늘 : 줄11']);
});

test('with bots on, a bot greets a person who enters, and only that person', async (t) => {
  const rt = await startRealtime({
    services: memoryServices(membersNamed(['하늘', '바다'])),
    settings: { bots: { enabled: true, lobbyGreetingSeconds: 0.05, nicknames: ['꼬마봇'], greetings: ['안녕하세요!'] } },
  });
  t.after(() => rt.close());
  const a = await rt.player('하늘');
  await a.enter();
  assert.equal(await a.waitFor('wrM'), '꼬마봇 : 안녕하세요!');
  const b = await rt.player('바다');
  await b.enter();
  assert.equal(await b.waitFor('wrM'), '꼬마봇 : 안녕하세요!');
  await new Promise((r) => setTimeout(r, 100));
  await a.sync();
  assert.deepEqual(a.take('wrM'), []);
});

test('the chat rate limit holds in a match as well', async (t) => {
  const rt = await startRealtime({
    services: memoryServices(membersNamed(['하늘', '바다'])),
    settings: { chatBurstLines: 2, chatLinesPerSecond: 0.01 },
  });
  t.after(() => rt.close());
  const [a, b] = [await rt.player('하늘'), await rt.player('바다')];
  await enterAll([a, b]);
  await matchAll([a, b]);
  for (let i = 1; i <= 5; i++) a.send('gC', { m: `줄${i}` });
  await new Promise((r) => setTimeout(r, 150));
  assert.deepEqual(b.take('gC'), ['하늘 : 줄1', '하늘 : 줄2']);
});

test('the waiting room hears only those in it: a match takes players out, entering again brings them back', async (t) => {
  const rt = await startRealtime({
    services: memoryServices(membersNamed(NAMES)),
    settings: { matchWaitSeconds: 0.05, chatBurstLines: 1e6 },
  });
  t.after(() => rt.close());
  const a = await rt.player('하늘');
  const b = await rt.player('바다', { url: rt.urlB });
  const c = await rt.player('구름');
  const d = await rt.player('별빛', { url: rt.urlB });
  await enterAll([a, b, c, d]);
  await matchAll([a, b]);

  c.send('wrM', '둘은 경기중');
  assert.equal(await d.waitFor('wrM', (line) => line === '구름 : 둘은 경기중'), '구름 : 둘은 경기중');
  for (const p of [a, b]) {
    await p.sync({ inMatch: true });
    assert.deepEqual(p.take('wrM').filter((line) => line.startsWith('구름')), [], p.nickname);
  }

  // Out of the match and into the room again on the same connections.
  for (const p of [a, b]) p.send('eG');
  await enterAll([a, b]);
  d.send('wrM', '다시 왔네');
  for (const p of [a, b, c]) assert.equal(await p.waitFor('wrM', (line) => line === '별빛 : 다시 왔네'), '별빛 : 다시 왔네');
});

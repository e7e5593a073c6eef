// The two kinds of realtime state: the one in memory and the one in Redis give the same answers
// to the same steps, and the Redis one's steps stay whole when several processes race.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createClient } from 'redis';
import { MemoryState } from '../src/realtime/memoryState.js';
import { RedisState } from '../src/realtime/redisState.js';
import { startRedis } from './realtime/cluster.js';

const RULE = { matchWaitSeconds: 0, botsEnabled: false, fillAfterSeconds: 0, size: 4 };

// Steps through the lobby, the queue and invitations, with the answers that matter most.
const SCENARIO = [
  ...['a', 'b', 'c', 'd'].flatMap((n) => [
    ['claimPlayer', { nickname: n, sid: `s-${n}`, proc: 'p', memberId: `id-${n}`, score: 1 }],
    ['enterLobby', n, `s-${n}`],
  ]),
  ['claimPlayer', { nickname: 'a', sid: 'other', proc: 'p', memberId: 'id-a', score: 1 }], // held
  ['enterLobby', 'e', 's-e'], // no record
  ['invite', 'a', 'a', 't1'], // oneself
  ['invite', 'a', 'zz', 't1'], // not in the lobby
  ['invite', 'a', 'b', 't1'],
  ['invite', 'c', 'b', 't2'], // b is invited already
  ['invite', 'b', 'c', 't3'], // b has one in, may send one out
  ['invite', 'd', 'b', 't4'], // b has one out: "matching"
  ['decline', 'b', 'c'], // not c's invitation
  ['accept', 'b', 'a'],
  ['accept', 'b', 'a'], // no longer open
  ['invite', 'a', 'c', 't5'],
  ['expireInvitation', 'a', 't1'], // an older token
  ['expireInvitation', 'a', 't5'],
  ['decline', 'c', 'a'], // expired
  ['invite', 'd', 'a', 't6'],
  ['dropInvitations', 'a', {}], // a declines what it received
  ['enqueue', 'a'],
  ['enqueue', 'zz'],
  ['invite', 'b', 'a', 't7'], // a is matching
  ['leaveLobby', 'c'],
  ['accept', 'c', 'b'], // c left the lobby
  ['enqueue', 'b'],
  ['enqueue', 'd'],
  ['takeMatch', { ...RULE, matchWaitSeconds: 60 }],
  ['takeMatch', RULE],
  ['takeMatch', RULE],
  ['lobbyCount'],
  ['releasePlayer', 'a', 'other'],
  ['releasePlayer', 'a', 's-a'],
  ['claimPlayer', { nickname: 'a', sid: 'other', proc: 'p', memberId: 'id-a', score: 1 }],
];

async function play(state) {
  const answers = [];
  for (const [method, ...args] of SCENARIO) {
    const answer = await state[method](...args);
    // A wait's length depends on the clock; that there is one does not.
    answers.push(answer?.waitSeconds !== undefined ? 'wait' : answer);
  }
  return answers;
}

test('the state in memory and the one in Redis answer every step alike', async (t) => {
  const redis = await startRedis(t);
  const memory = await play(new MemoryState({ now: () => performance.now() / 1000 }));
  const shared = await play(new RedisState(redis.client));
  assert.deepEqual(shared, memory);
  // Spot checks that the scenario says what it means to.
  assert.deepEqual(memory.slice(0, 10), [true, 1, true, 2, true, 3, true, 4, false, 0]);
  assert.deepEqual(memory.slice(10, 16), ['fIN', 'fIN', 'fI', 'fII', 'fI', 'fIM']);
  assert.deepEqual(memory.at(-6), { form: ['a', 'b', 'd'] });
});

// Steps fired at once from two clients, as from two processes.
test('racing processes: one holder per nickname, one match per queue, one winner per question, one invitation per friend', async (t) => {
  const redis = await startRedis(t);
  const second = createClient({ url: redis.url });
  second.on('error', () => {});
  await second.connect();
  t.after(() => second.disconnect().catch(() => {}));
  const states = [new RedisState(redis.client), new RedisState(second)];
  const race = (n, step) => Promise.all(Array.from({ length: n }, (_, i) => step(states[i % 2], i)));
  const count = (answers, wanted) => answers.filter((a) => a === wanted).length;

  const claims = await race(20, (s, i) => s.claimPlayer({ nickname: '하늘', sid: `s${i}`, proc: `p${i % 2}`, memberId: 'x', score: 0 }));
  assert.equal(count(claims, true), 1);

  for (const n of ['a', 'b', 'c', 'd', 'e', 'f']) {
    await states[0].claimPlayer({ nickname: n, sid: n, proc: 'p0', memberId: n, score: 0 });
    await states[0].enterLobby(n, n);
  }
  for (const n of ['a', 'b', 'c', 'd']) await states[1].enqueue(n);
  const takes = await race(10, (s) => s.takeMatch(RULE));
  assert.deepEqual(takes.filter((r) => r.form).map((r) => r.form), [['a', 'b', 'c', 'd']]);

  await states[0].createMatch({ id: 7, players: [], questions: [], friendly: false, owner: 'p0' });
  const awards = await race(20, (s) => s.award(7, 1));
  assert.equal(count(awards, 2), 1);
  assert.equal(count(awards, 0), 19);

  const invites = await race(2, (s, i) => s.invite(['e', 'a'][i], 'f', `t${i}`));
  assert.deepEqual(invites.sort(), ['fI', 'fII']);
});

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { PointBook } from '../src/realtime/points.js';
import { createRelay } from '../src/realtime/relay.js';

const nextTurn = () => new Promise((resolve) => setImmediate(resolve));

// Members that store points as the database does, and can refuse one id as a failing disk would.
function fakeMembers({ refuse = null, batches = true } = {}) {
  const scores = new Map();
  const calls = [];
  const addScore = (id, delta) => {
    if (id === refuse) throw new Error('disk I/O error');
    scores.set(id, (scores.get(id) ?? 0) + delta);
  };
  const members = {
    scores,
    calls,
    addScore(id, delta) {
      calls.push(['one', id]);
      addScore(id, delta);
    },
  };
  if (batches) {
    members.addScores = (ids) => {
      calls.push(['batch', ids.length]);
      // All or nothing, as one transaction is.
      if (ids.includes(refuse)) throw new Error('disk I/O error');
      for (const id of ids) addScore(id, 1);
    };
  }
  return members;
}

test('the points of one turn are stored together when it ends, and flush() stores them at once', async () => {
  const members = fakeMembers();
  const book = new PointBook(members, { error: () => {} });
  book.add('a', '하늘');
  book.add('b', '바다');
  book.add('a', '하늘');
  assert.equal(members.scores.size, 0, 'not before the turn ends');
  await nextTurn();
  assert.deepEqual([...members.scores], [['a', 2], ['b', 1]]);
  assert.deepEqual(members.calls, [['batch', 3]]);

  // A server that stops stores what it holds.
  book.add('b', '바다');
  book.flush();
  assert.equal(members.scores.get('b'), 2);
  await nextTurn();
  assert.equal(members.scores.get('b'), 2, 'stored once');
});

test('a point the database refuses costs only that point, with a log line', async () => {
  for (const batches of [true, false]) {
    const members = fakeMembers({ refuse: 'b', batches });
    const lines = [];
    const book = new PointBook(members, { error: (line) => lines.push(line) });
    for (const [id, name] of [['a', '하늘'], ['b', '바다'], ['c', '구름']]) book.add(id, name);
    await nextTurn();
    assert.deepEqual([...members.scores], [['a', 1], ['c', 1]], `batches: ${batches}`);
    assert.equal(lines.length, 1);
    assert.match(lines[0], /바다/);
  }
});

test('a point is stored before another process can hear of it, by the relay or by the adapter', async () => {
  const members = fakeMembers();
  const book = new PointBook(members, { error: () => {} });
  const published = []; // [channel, points stored when it went]
  const pub = {
    publish: async (channel) => {
      published.push([channel, members.scores.get('a') ?? 0]);
    },
  };
  const relay = createRelay({
    pub,
    proc: 'here',
    channelOf: (to) => `relay:${to}`,
    procOf: (sid) => (sid === 'known' ? 'there' : null),
    viaAdapter: () => pub.publish('adapter'),
    beforePublish: () => book.flush(),
    log: { error: () => {} },
  });
  book.add('a', '하늘');
  relay.send(['unknown'], 'N', { s: 2 }); // through the adapter, at once
  book.add('a', '하늘');
  relay.send(['known'], 'N', { s: 3 }); // held until the turn ends
  relay.flush();
  assert.deepEqual(published, [['adapter', 1], ['relay:there', 2]]);
});

import { test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { Server } from 'socket.io';
import { io as connectSocket } from 'socket.io-client';
import { batchWritesPerTurn } from '../src/realtime/writeBatching.js';
import { startRealtime, memoryServices, membersNamed, enterAll, countWrites } from './realtime/harness.js';

// Lengths that take each of the websocket frame's three length forms (7 bits, 16 bits, 64 bits);
// the longest is more than a socket takes without waiting, so some writes queue behind others.
const LENGTHS = [1, 126, 300, 70000];

test('a burst of chat from two speakers reaches every client whole and in order', async (t) => {
  const names = ['하늘', '바다', '구름', '별빛'];
  const rt = await startRealtime({
    services: memoryServices(membersNamed(names)),
    settings: { chatMaxLength: 100000 },
  });
  t.after(() => rt.close());
  const players = [
    await rt.player('하늘'),
    await rt.player('바다', { url: rt.urlB }),
    // Long polling is not batched; it must still get everything, before and after its upgrade.
    await rt.player('구름', { transports: ['polling', 'websocket'] }),
    await rt.player('별빛', { transports: ['polling'] }),
  ];
  await enterAll(players);

  const linesOf = (speaker) =>
    Array.from({ length: 40 }, (_, k) => `${k}:${'가'.repeat(LENGTHS[k % LENGTHS.length])}`).map((text) => ({
      speaker,
      text,
    }));
  const sent = { 하늘: linesOf('하늘'), 바다: linesOf('바다') };
  for (const speaker of [players[0], players[1]]) {
    for (const { text } of sent[speaker.nickname]) speaker.send('wrM', text);
  }

  for (const p of players) {
    const heard = [];
    while (heard.length < 80) heard.push(await p.waitFor('wrM', () => true, 10000));
    for (const speaker of ['하늘', '바다']) {
      const own = heard.filter((line) => line.startsWith(`${speaker} : `));
      assert.deepEqual(
        own,
        sent[speaker].map(({ text }) => `${speaker} : ${text}`),
        `${p.nickname} heard ${speaker}'s lines`,
      );
    }
  }
});

async function batchedServer(t, onConnection, options = {}) {
  const httpServer = http.createServer();
  const io = new Server(httpServer, { serveClient: false });
  batchWritesPerTurn(io.engine, options);
  io.on('connection', onConnection);
  await new Promise((resolve) => httpServer.listen(0, '127.0.0.1', resolve));
  t.after(() => {
    io.close();
    httpServer.close();
  });
  const client = connectSocket(`http://127.0.0.1:${httpServer.address().port}`, {
    transports: ['websocket'],
    forceNew: true,
    reconnection: false,
  });
  t.after(() => client.disconnect());
  await new Promise((resolve) => client.once('connect', resolve));
  return client;
}

function receiveNumbers(client, count) {
  const received = [];
  return new Promise((resolve) =>
    client.on('n', (k) => {
      received.push(k);
      if (received.length === count) resolve(received);
    }),
  );
}

const upTo = (count) => Array.from({ length: count }, (_, k) => k);

test('messages sent to one socket in one turn leave in a write or two, not one each', async (t) => {
  const count = 200;
  let writes = null;
  const client = await batchedServer(t, (socket) => {
    socket.on('go', () => {
      writes = countWrites(socket.conn.transport.socket._socket);
      for (let k = 0; k < count; k++) socket.emit('n', k);
    });
  });
  const all = receiveNumbers(client, count);
  client.emit('go');

  assert.deepEqual(await all, upTo(count));
  // The first message goes out at the end of the turn; the rest, queued by engine.io while that
  // write was under way, follow together at the end of the next.
  assert.ok(writes.calls <= 3, `${writes.calls} writes for ${count} messages`);
});

test('with a spacing, messages to one socket in turns of their own, close together, share writes', async (t) => {
  // As a waiting room's lines arrive from other processes: one per turn of the event loop.
  const count = 40;
  let writes = null;
  const client = await batchedServer(t, (socket) => {
    socket.on('go', () => {
      writes = countWrites(socket.conn.transport.socket._socket);
      let k = 0;
      const next = () => {
        socket.emit('n', k++);
        if (k < count) setImmediate(next);
      };
      next();
    });
  }, { spacingMs: 16 });
  const all = receiveNumbers(client, count);
  client.emit('go');

  assert.deepEqual(await all, upTo(count));
  assert.ok(writes.calls <= count / 4, `${writes.calls} writes for ${count} messages in ${count} turns`);
});

test('what is sent in the turn that closes a connection arrives before the close', async (t) => {
  const count = 50;
  const client = await batchedServer(t, (socket) => {
    socket.on('go', () => {
      for (let k = 0; k < count; k++) socket.emit('n', k);
      socket.disconnect(true);
    });
  });
  const received = [];
  client.on('n', (k) => received.push(k));
  const closed = new Promise((resolve) => client.once('disconnect', resolve));
  client.emit('go');

  assert.equal(await closed, 'io server disconnect');
  assert.deepEqual(received, upTo(count));
});

test('what a turn sends is written only after beforeWrite has run, held or not', async (t) => {
  for (const spacingMs of [0, 16]) {
    let writes = null;
    let writtenAtHook = null; // the writes the socket had had when the hook ran after the sends
    const client = await batchedServer(
      t,
      (socket) => {
        socket.on('go', () => {
          writes = countWrites(socket.conn.transport.socket._socket);
          for (let k = 0; k < 3; k++) socket.emit('n', k);
        });
      },
      {
        spacingMs,
        beforeWrite: () => {
          if (writes && writtenAtHook === null) writtenAtHook = writes.calls;
        },
      },
    );
    const all = receiveNumbers(client, 3);
    client.emit('go');
    assert.deepEqual(await all, upTo(3));
    assert.equal(writtenAtHook, 0, `spacing ${spacingMs}: nothing written before the hook`);
  }
});

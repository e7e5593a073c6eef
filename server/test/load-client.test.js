// The load test's lean client against a real socket.io server: what it sends and receives must be
// what the official client does, or the load test measures something else.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { once } from 'node:events';
import { Server } from 'socket.io';
import { io as connectOfficial } from 'socket.io-client';
import { connectLean } from '../bench/leanClient.mjs';

async function startServer(t, options = {}) {
  const httpServer = http.createServer();
  const io = new Server(httpServer, options);
  httpServer.listen(0, '127.0.0.1');
  await once(httpServer, 'listening');
  t.after(() => io.close());
  return { io, url: `http://127.0.0.1:${httpServer.address().port}` };
}

const received = (socket, count) =>
  new Promise((resolve) => {
    const events = [];
    socket.onAny((...args) => {
      events.push(args);
      if (events.length === count) resolve(events);
    });
  });

// Payloads that take each of the frame's three length forms, and text beyond ASCII.
const PAYLOADS = [{ n: '하늘', c: 3 }, 'x'.repeat(200), `${'가'.repeat(30000)} : w1`, '', 0];

test('the lean client hears and is heard as the official client is', async (t) => {
  const { io, url } = await startServer(t);
  const heardByServer = [];
  io.on('connection', (socket) => {
    socket.onAny((name, payload) => {
      heardByServer.push([socket.handshake.auth, name, payload]);
      if (name === 'go') for (const p of PAYLOADS) socket.emit('ev', p);
    });
  });
  const lean = await connectLean(url, { auth: { token: 'a' } });
  const official = connectOfficial(url, { transports: ['websocket'], forceNew: true, auth: { token: 'a' } });
  await once(official, 'connect');
  t.after(() => official.disconnect());
  const [leanHeard, officialHeard] = [received(lean, PAYLOADS.length), received(official, PAYLOADS.length)];
  lean.emit('go', { m: '바다' });
  official.emit('go', { m: '바다' });
  assert.deepEqual(await leanHeard, await officialHeard);
  assert.deepEqual(await leanHeard, PAYLOADS.map((p) => ['ev', p]));
  assert.deepEqual(heardByServer, [
    [{ token: 'a' }, 'go', { m: '바다' }],
    [{ token: 'a' }, 'go', { m: '바다' }],
  ]);
  lean.disconnect();
});

test('the lean client answers pings, leaves cleanly and hears the server close it', async (t) => {
  const { io, url } = await startServer(t, { pingInterval: 50, pingTimeout: 100 });
  const reasons = [];
  let onReason = null;
  io.on('connection', (socket) =>
    socket.on('disconnect', (reason) => {
      reasons.push(reason);
      onReason?.();
    }),
  );
  const leaving = await connectLean(url);
  const staying = await connectLean(url);
  // Several ping intervals: a client that did not answer would be gone by now.
  await new Promise((resolve) => setTimeout(resolve, 400));
  assert.deepEqual(reasons, []);
  const left = new Promise((resolve) => (onReason = resolve));
  leaving.disconnect();
  await left;
  const closed = new Promise((resolve) => (staying.onClose = resolve));
  io.disconnectSockets(true);
  await closed;
  assert.equal(staying.connected, false);
  assert.deepEqual(reasons, ['client namespace disconnect', 'server namespace disconnect']);
});

test('a refused or unreachable connection fails, saying how far it got', async (t) => {
  const { io, url } = await startServer(t);
  io.use((socket, next) => next(new Error('not you')));
  await assert.rejects(connectLean(url), /refused: .*not you.*\(socket\.io connect\)/);
  const nobody = http.createServer((req, res) => res.writeHead(404).end());
  nobody.listen(0, '127.0.0.1');
  await once(nobody, 'listening');
  t.after(() => nobody.close());
  await assert.rejects(connectLean(`http://127.0.0.1:${nobody.address().port}`), /refused: HTTP\/1\.1 404.*\(websocket upgrade\)/);
});

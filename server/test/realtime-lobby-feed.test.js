import { test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { Server } from 'socket.io';
import { io as connectSocket } from 'socket.io-client';
import { createLobbyFeed, encodeEvent } from '../src/realtime/lobbyFeed.js';
import { batchWritesPerTurn } from '../src/realtime/writeBatching.js';
import { createRelay } from '../src/realtime/relay.js';
import { countWrites } from './realtime/harness.js';

const ROOM = 'lobby';
const TRANSPORTS = [['websocket'], ['polling']];
const nextTurn = () => new Promise((resolve) => setImmediate(resolve));

// A socket.io server with the feed, as the realtime server has it (write batching included); each
// client is in the room once connected. script(ctx) runs on the server.
async function feedServer(t, { spacingMs }) {
  const httpServer = http.createServer();
  const io = new Server(httpServer, { serveClient: false });
  batchWritesPerTurn(io.engine);
  const feed = createLobbyFeed(io, { room: ROOM, spacingMs });
  const sockets = new Map(); // the client's id -> the server's socket
  io.on('connection', (socket) => {
    socket.join(ROOM);
    sockets.set(socket.handshake.auth.name, socket);
  });
  await new Promise((resolve) => httpServer.listen(0, '127.0.0.1', resolve));
  t.after(() => {
    io.close();
    httpServer.close();
  });
  const url = `http://127.0.0.1:${httpServer.address().port}`;
  const connect = async (name, transports) => {
    const client = connectSocket(url, { transports, forceNew: true, reconnection: false, auth: { name } });
    t.after(() => client.disconnect());
    const heard = [];
    client.onAny((event, arg) => heard.push(`${event}${arg}`));
    await new Promise((resolve) => client.once('connect', resolve));
    while (!sockets.has(name)) await nextTurn();
    return { client, heard, socket: sockets.get(name) };
  };
  const say = (k) => feed.add(encodeEvent(io, 'm', k));
  return { io, feed, connect, say };
}

async function until(condition, what) {
  const deadline = Date.now() + 5000;
  while (!condition()) {
    if (Date.now() > deadline) assert.fail(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
}

test('lines close together reach every member whole and in order, a websocket a few in a write', async (t) => {
  const server = await feedServer(t, { spacingMs: 30 });
  const members = [await server.connect('ws', ['websocket']), await server.connect('poll', ['polling'])];
  const writes = countWrites(members[0].socket.conn.transport.socket._socket);
  const count = 40;
  // As a busy room's lines arrive: one a turn, from different clients.
  for (let k = 0; k < count; k++) {
    server.say(k);
    await nextTurn();
  }
  const expected = Array.from({ length: count }, (_, k) => `m${k}`);
  for (const member of members) {
    await until(() => member.heard.length >= count, `${count} lines`);
    assert.deepEqual(member.heard, expected);
  }
  assert.ok(writes.calls <= count / 4, `${writes.calls} writes for ${count} lines`);
});

test('what a member is sent after the room heard something comes after it, leaving included', async (t) => {
  for (const transports of TRANSPORTS) {
    // A long spacing: the second line is held while the member is sent its own message.
    const server = await feedServer(t, { spacingMs: 10000 });
    const member = await server.connect('one', transports);
    // engine.io queues the second while the first is being written: the line, sent out at once
    // (as a server about to close does), must not pass it.
    member.socket.emit('p', 'a');
    member.socket.emit('p', 'b');
    server.say(0);
    server.feed.flushAll();
    await nextTurn();
    server.say(1);
    await nextTurn();
    server.say(2);
    member.socket.emit('p', 'own');
    server.say(3);
    member.socket.leave(ROOM);
    member.socket.emit('p', 'afterLeaving');
    server.say(4);
    await until(() => member.heard.length >= 8, 'eight messages');
    await new Promise((resolve) => setTimeout(resolve, 50));
    assert.deepEqual(member.heard, ['pa', 'pb', 'm0', 'm1', 'm2', 'pown', 'm3', 'pafterLeaving'], transports[0]);
  }
});

test('a member joining hears what the room hears from then on, not what was held before', async (t) => {
  const server = await feedServer(t, { spacingMs: 100 });
  const first = await server.connect('first', ['websocket']);
  server.say(1);
  await nextTurn();
  server.say(2); // held for the spacing
  const second = await server.connect('second', ['websocket']);
  server.say(3);
  await until(() => first.heard.length >= 3 && second.heard.length >= 1, 'the lines');
  assert.deepEqual(first.heard, ['m1', 'm2', 'm3']);
  assert.deepEqual(second.heard, ['m3']);
});

test('a closed member is dropped and the room goes on', async (t) => {
  const server = await feedServer(t, { spacingMs: 20 });
  const gone = await server.connect('gone', ['websocket']);
  const stays = await server.connect('stays', ['websocket']);
  server.say(1);
  await nextTurn();
  server.say(2);
  gone.client.disconnect();
  await until(() => server.feed.members === 1, 'the closed member to leave');
  server.say(3);
  await until(() => stays.heard.length >= 3, 'the lines');
  assert.deepEqual(stays.heard, ['m1', 'm2', 'm3']);
});

test('across processes, the room and a player hear the relay in the order sent, and a process skips its own', async () => {
  const published = [];
  const pub = { publish: async (channel, text) => published.push([channel, JSON.parse(text)]) };
  const relay = createRelay({
    pub,
    proc: 'here',
    channelOf: (to) => `relay:${to}`,
    lobbyChannel: 'lobby',
    procOf: () => 'there',
    viaAdapter: () => {},
    log: { error: () => {} },
  });
  relay.sendToLobby('2["m",1]');
  relay.sendToLobby('2["m",2]');
  relay.send(['s1'], 'p', 'a');
  relay.sendToLobby('2["m",3]');
  await nextTurn();
  assert.deepEqual(published, [
    ['lobby', ['here', ['2["m",1]', '2["m",2]']]],
    ['relay:there', [[['s1'], 'p', 'a']]],
    ['lobby', ['here', ['2["m",3]']]],
  ]);

  const handlers = new Map();
  const sub = { subscribe: async (channel, handler) => handlers.set(channel, handler) };
  const added = [];
  await relay.listen(sub, () => {}, { add: (packet) => added.push(packet) });
  for (const [channel, message] of published) if (channel === 'lobby') handlers.get('lobby')(JSON.stringify(message));
  handlers.get('lobby')(JSON.stringify(['there', ['2["m",4]']]));
  handlers.get('lobby')('not json');
  assert.deepEqual(added, ['2["m",4]']);
});

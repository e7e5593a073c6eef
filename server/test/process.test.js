// The dev stack as its starters run it (`node src/index.js`): one "listening" line, a clean stop
// on SIGTERM and SIGINT or when its starter's end of standard input closes, and a database that
// outlives the process.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { b64, tempDir } from './helpers.js';
import { startProcess } from './testProcess.js';

const ENTRY = fileURLToPath(new URL('../src/index.js', import.meta.url));
const FREE_PORTS = ['--http-port', '0', '--realtime-a-port', '0', '--realtime-b-port', '0'];
const LISTENING = /^listening http=(\d+) realtime-a=(\d+) realtime-b=(\d+)$/;
// Generous for a cold node on a busy two-core machine.
const START_MS = 30000;
// The server gives its own close 5 s before it exits regardless.
const STOP_MS = 15000;

function start(t, args) {
  const run = startProcess(t, process.execPath, [ENTRY, ...FREE_PORTS, ...args]);
  const listening = run
    .waitForLine(LISTENING, START_MS)
    .then((m) => ({ http: Number(m[1]), realtimeA: Number(m[2]), realtimeB: Number(m[3]) }));
  return { ...run, listening };
}

async function within(promise, ms, what) {
  let timer;
  const timeUp = new Promise((resolve, reject) => (timer = setTimeout(() => reject(new Error(`${what}: not within ${ms} ms`)), ms)));
  try {
    return await Promise.race([promise, timeUp]);
  } finally {
    clearTimeout(timer);
  }
}

async function post(port, p, body) {
  const res = await fetch(`http://127.0.0.1:${port}/${p}`, { method: 'POST', body });
  return res.json();
}

test('prints one listening line, keeps the database across a restart and stops on SIGTERM', async (t) => {
  const dataDir = tempDir(t);
  const member = `MemberID=${b64('restart-member')}`;

  const first = start(t, ['--data-dir', dataDir]);
  const ports = await first.listening;
  assert.equal(new Set(Object.values(ports)).size, 3, 'three different free ports');
  // Without --stop-on-stdin-close the input means nothing (`node src/index.js </dev/null &`).
  first.closeInput();
  await post(ports.http, 'Bright/Leaf/MemberInfo.jsp', member);
  await post(ports.http, 'Bright/Leaf/UpdateNickName.jsp', `${member}&NickName=재시작`);
  await post(ports.http, 'Bright/Leaf/UpdateShowAnswer.jsp', `${member}&Type=1`);
  await post(ports.http, 'Bright/Leaf/UpdateCurStage.jsp', member);

  for (const port of [ports.realtimeA, ports.realtimeB]) {
    const other = await fetch(`http://127.0.0.1:${port}/anything`);
    assert.equal(other.status, 404, 'a realtime port answers other paths instead of hanging');
    await other.arrayBuffer();
    const handshake = await fetch(`http://127.0.0.1:${port}/socket.io/?EIO=4&transport=polling`);
    assert.equal(handshake.status, 200, 'Socket.IO is attached');
    await handshake.arrayBuffer();
  }

  first.signal('SIGTERM');
  const stopped = await within(first.exited, STOP_MS, 'exit after SIGTERM');
  assert.equal(stopped.code, 0, stopped.stderr);
  assert.equal(stopped.stdout, `listening http=${ports.http} realtime-a=${ports.realtimeA} realtime-b=${ports.realtimeB}\n`);

  const second = start(t, ['--data-dir', dataDir]);
  const again = await second.listening;
  assert.deepEqual(await post(again.http, 'Bright/Leaf/MemberInfo.jsp', member), { result: 1, NickName: '재시작', Coin: 85, CurStage: 2, Score: 0 });
  second.signal('SIGINT');
  assert.equal((await within(second.exited, STOP_MS, 'exit after SIGINT')).code, 0);
});

function refusesConnections(port) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1', () => socket.end(() => resolve(false)));
    socket.on('error', () => resolve(true));
  });
}

// What a starter's end means to the server: its write end of the pipe closes, whether it exits,
// crashes or is killed. A starter that also sends SIGTERM, to make sure, must not spoil the clean
// stop.
for (const alsoTerm of [false, true]) {
  test(`the dev stack stops by itself when its starter's end of standard input closes${alsoTerm ? ', SIGTERM after it' : ''}`, async (t) => {
    const run = start(t, ['--data-dir', tempDir(t), '--stop-on-stdin-close']);
    const ports = await run.listening;
    run.closeInput();
    if (alsoTerm) run.signal('SIGTERM');
    const stopped = await within(run.exited, STOP_MS, 'the dev stack exits');
    assert.equal(stopped.code, 0, `${stopped.signal}: ${stopped.stderr}`);
    // With both, either may be read first; only the exit status tells.
    if (!alsoTerm) assert.match(stopped.stderr, /standard input closed: stopping/);
    for (const port of Object.values(ports)) assert.ok(await refusesConnections(port), `port ${port} is free again`);
  });
}

test('a settings file changes what Info.jsp and Start.jsp say, and passes "realtime" on', async (t) => {
  const dir = tempDir(t);
  const settingsFile = path.join(dir, 'settings.json');
  fs.writeFileSync(settingsFile, JSON.stringify({ startingCoins: 7, info: { IsHomeServerON: 1 }, start: { NoticeText: '' }, realtime: {} }));
  const run = start(t, ['--data-dir', path.join(dir, 'data'), '--settings', settingsFile]);
  const { http } = await run.listening;
  const info = await post(http, 'Bright/Leaf/Info.jsp', '');
  assert.equal(info.IsHomeServerON, 1);
  assert.equal(info.KDOfferwallPrice, 300, 'keys the file leaves out keep their defaults');
  assert.equal((await post(http, 'Start/Start.jsp', 'PackageName=x')).NoticeText, '');
  assert.equal((await post(http, 'Bright/Leaf/MemberInfo.jsp', `MemberID=${b64('s')}`)).Coin, 7);
  run.signal('SIGTERM');
  assert.equal((await within(run.exited, STOP_MS, 'exit after SIGTERM')).code, 0);
});

test('bad command lines and broken settings stop with an error and print no listening line', async (t) => {
  const dir = tempDir(t);
  const broken = path.join(dir, 'broken.json');
  fs.writeFileSync(broken, JSON.stringify({ info: { KDOfferwallPrice: 'a lot' } }));
  const cases = [
    [['--http-port', 'eighty'], 2],
    [['--http-port', '70000'], 2],
    [['--verbose'], 2],
    [['--data-dir'], 2],
    [['--stop-on-stdin-close=yes'], 2],
    [['--realtime-workers', 'many'], 2],
    [['--redis-url', '127.0.0.1:6379'], 2],
    [['--data-dir', dir, '--realtime-workers', '2'], 1],
    [['--data-dir', dir, '--redis-url', 'redis://127.0.0.1:1'], 1],
    [['--data-dir', dir, '--settings', broken], 1],
    [['--data-dir', dir, '--settings', path.join(dir, 'missing.json')], 1],
  ];
  const taken = net.createServer().listen(0, '127.0.0.1');
  t.after(() => taken.close());
  await new Promise((resolve) => taken.once('listening', resolve));
  cases.push([['--data-dir', dir, '--realtime-b-port', String(taken.address().port)], 1]);
  for (const [args, status] of cases) {
    const run = start(t, args);
    run.listening.catch(() => {});
    const result = await within(run.exited, START_MS, args.join(' '));
    assert.equal(result.code, status, `${args.join(' ')}: ${result.stderr}`);
    assert.equal(result.stdout, '');
    assert.notEqual(result.stderr, '');
  }
});

// The dev stack as `npm start` runs it: one "listening" line, a clean stop on
// SIGTERM and SIGINT, and a database that outlives the process.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { b64, tempDir } from './helpers.js';

const ENTRY = fileURLToPath(new URL('../src/index.js', import.meta.url));

const FREE_PORTS = ['--http-port', '0', '--realtime-a-port', '0', '--realtime-b-port', '0'];

function start(args, { viaNpm = false } = {}) {
  const command = viaNpm
    ? process.env.npm_execpath
      ? [process.execPath, [process.env.npm_execpath, 'start', '--silent', '--', ...FREE_PORTS, ...args]]
      : ['npm', ['start', '--silent', '--', ...FREE_PORTS, ...args]]
    : [process.execPath, [ENTRY, ...FREE_PORTS, ...args]];
  const child = spawn(command[0], command[1], { cwd: fileURLToPath(new URL('..', import.meta.url)), stdio: ['ignore', 'pipe', 'pipe'] });
  let stdout = '';
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal, stdout, stderr })));
  const listening = new Promise((resolve, reject) => {
    child.stdout.on('data', (d) => {
      stdout += d;
      const m = /^listening http=(\d+) realtime-a=(\d+) realtime-b=(\d+)\n/.exec(stdout);
      if (m) resolve({ http: Number(m[1]), realtimeA: Number(m[2]), realtimeB: Number(m[3]) });
    });
    exited.then((r) => reject(new Error(`exited before listening (${r.code}): ${r.stderr}`)));
  });
  return { child, listening, exited };
}

async function post(port, p, body) {
  const res = await fetch(`http://127.0.0.1:${port}/${p}`, { method: 'POST', body });
  return res.json();
}

test('prints one listening line, keeps the database across a restart and stops on SIGTERM', async (t) => {
  const dataDir = tempDir(t);
  const member = `MemberID=${b64('restart-member')}`;

  const first = start(['--data-dir', dataDir]);
  t.after(() => first.child.kill('SIGKILL'));
  const ports = await first.listening;
  assert.equal(new Set(Object.values(ports)).size, 3, 'three different free ports');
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

  first.child.kill('SIGTERM');
  const stopped = await first.exited;
  assert.equal(stopped.code, 0, stopped.stderr);
  assert.equal(stopped.stdout, `listening http=${ports.http} realtime-a=${ports.realtimeA} realtime-b=${ports.realtimeB}\n`);

  const second = start(['--data-dir', dataDir]);
  t.after(() => second.child.kill('SIGKILL'));
  const again = await second.listening;
  assert.deepEqual(await post(again.http, 'Bright/Leaf/MemberInfo.jsp', member), { result: 1, NickName: '재시작', Coin: 85, CurStage: 2, Score: 0 });
  second.child.kill('SIGINT');
  assert.equal((await second.exited).code, 0);
});

async function refusesConnections(port, deadline) {
  while (Date.now() < deadline) {
    const open = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => socket.end(() => resolve(true)));
      socket.on('error', () => resolve(false));
    });
    if (!open) return true;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return false;
}

test('stopping `npm start` stops the server behind it', async (t) => {
  const run = start(['--data-dir', tempDir(t)], { viaNpm: true });
  t.after(() => run.child.kill('SIGKILL'));
  const { http } = await run.listening;
  run.child.kill('SIGTERM');
  await run.exited;
  assert.ok(await refusesConnections(http, Date.now() + 10000), 'the game server port is free again');
});

test('a settings file changes what Info.jsp and Start.jsp say, and passes "realtime" on', async (t) => {
  const dir = tempDir(t);
  const settingsFile = path.join(dir, 'settings.json');
  fs.writeFileSync(settingsFile, JSON.stringify({ startingCoins: 7, info: { IsHomeServerON: 1 }, start: { NoticeText: '' }, realtime: {} }));
  const run = start(['--data-dir', path.join(dir, 'data'), '--settings', settingsFile]);
  t.after(() => run.child.kill('SIGKILL'));
  const { http } = await run.listening;
  const info = await post(http, 'Bright/Leaf/Info.jsp', '');
  assert.equal(info.IsHomeServerON, 1);
  assert.equal(info.KDOfferwallPrice, 300, 'keys the file leaves out keep their defaults');
  assert.equal((await post(http, 'Start/Start.jsp', 'PackageName=x')).NoticeText, '');
  assert.equal((await post(http, 'Bright/Leaf/MemberInfo.jsp', `MemberID=${b64('s')}`)).Coin, 7);
  run.child.kill('SIGTERM');
  assert.equal((await run.exited).code, 0);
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
    [['--data-dir', dir, '--settings', broken], 1],
    [['--data-dir', dir, '--settings', path.join(dir, 'missing.json')], 1],
  ];
  const taken = net.createServer().listen(0, '127.0.0.1');
  t.after(() => taken.close());
  await new Promise((resolve) => taken.once('listening', resolve));
  cases.push([['--data-dir', dir, '--realtime-b-port', String(taken.address().port)], 1]);
  for (const [args, status] of cases) {
    const run = start(args);
    run.listening.catch(() => {});
    const result = await run.exited;
    assert.equal(result.code, status, `${args.join(' ')}: ${result.stderr}`);
    assert.equal(result.stdout, '');
    assert.notEqual(result.stderr, '');
  }
});

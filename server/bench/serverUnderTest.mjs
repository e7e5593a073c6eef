// The dev stack as the load test meets it: started as a user starts it, in processes of its own,
// with a Redis of its own when it runs several realtime processes, and measured from outside
// (the CPU time of its whole process tree, read from /proc).
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';
import { openDatabase } from '../src/db.js';

const ENTRY = fileURLToPath(new URL('../src/index.js', import.meta.url));
const TICKS_PER_SECOND = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim()) || 100;

export const nicknameOf = (i) => `p${i}`;
export const memberIdOf = (i) => `load-${i}`;

// Members p0 .. p<count-1> with ids load-0 ..., written straight into the database before the
// stack opens it: registering tens of thousands through the game server would take longer than
// the measurement.
export function seedMembers(dataDir, count) {
  const db = openDatabase(dataDir);
  const insert = db.prepare('INSERT INTO members (member_id, nickname, coin) VALUES (?, ?, 100)');
  db.transaction(() => {
    for (let i = 0; i < count; i++) insert.run(memberIdOf(i), nicknameOf(i));
  })();
  db.close();
}

// The CPU time, in microseconds, of a process and every process below it. A process that has
// already ended is not counted; the stack's processes live as long as the stack.
export function treeCpuMicros(rootPid) {
  const parentOf = new Map();
  const ticksOf = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(name)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch {
      continue; // gone meanwhile
    }
    // The command name may hold spaces and parentheses: the fields start after the last ')'.
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parentOf.set(Number(name), Number(fields[1]));
    ticksOf.set(Number(name), Number(fields[11]) + Number(fields[12]));
  }
  let ticks = 0;
  for (const pid of ticksOf.keys()) {
    for (let p = pid; p > 1; p = parentOf.get(p) ?? 0) {
      if (p === rootPid) {
        ticks += ticksOf.get(pid);
        break;
      }
    }
  }
  return (ticks * 1e6) / TICKS_PER_SECOND;
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

function waitForExit(child, ms) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      resolve();
    }, ms);
    child.once('exit', () => {
      clearTimeout(timer);
      resolve();
    });
  });
}

// redis-server on a free loopback port, nothing written to disk. → { pid, url, stop() }
export async function startRedis() {
  const port = await freePort();
  const child = spawn('redis-server', ['--port', String(port), '--bind', '127.0.0.1', '--save', '', '--appendonly', 'no'], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  await new Promise((resolve, reject) => {
    const lines = readline.createInterface({ input: child.stdout });
    const fail = (error) => {
      clearTimeout(timer);
      child.kill('SIGKILL');
      reject(error);
    };
    const timer = setTimeout(() => fail(new Error('redis-server did not start within 10 s')), 10000);
    lines.on('line', (line) => {
      if (!line.includes('Ready to accept connections')) return;
      clearTimeout(timer);
      resolve();
    });
    child.once('error', (error) => fail(new Error(error.code === 'ENOENT' ? 'no redis-server' : error.message)));
    child.once('exit', () => fail(new Error('redis-server ended at start')));
  });
  child.stdout.resume();
  return {
    pid: child.pid,
    url: `redis://127.0.0.1:${port}`,
    async stop() {
      child.kill('SIGTERM');
      await waitForExit(child, 5000);
    },
  };
}

// The stack, one realtime process or several on a Redis. → { pid, urls, cpuMicros(), stop() }, or
// { unavailable: reason } when this server does not take the options asked for.
// With cpuProfileDir, every process of the stack (its workers inherit the option) writes a CPU
// profile there when it stops; with showWarnings, its warnings and errors are printed as they come.
export async function startServer({ dataDir, workers = 1, redisUrl = null, cpuProfileDir = null, showWarnings = false }) {
  const profiling = cpuProfileDir ? ['--cpu-prof', '--cpu-prof-dir', cpuProfileDir] : [];
  const args = [...profiling, ENTRY, '--http-port', '0', '--realtime-a-port', '0', '--realtime-b-port', '0'];
  args.push('--data-dir', dataDir, '--stop-on-stdin-close');
  if (workers > 1) args.push('--realtime-workers', String(workers), '--redis-url', redisUrl);
  const child = spawn(process.execPath, args, { stdio: ['pipe', 'pipe', 'pipe'] });
  // Its log goes nowhere but the last lines are kept for an error message.
  const errors = [];
  readline.createInterface({ input: child.stderr }).on('line', (line) => {
    errors.push(line);
    if (showWarnings && / warn | error /.test(line)) console.log(`    [server] ${line}`);
    if (errors.length > 20) errors.shift();
  });
  const listening = await new Promise((resolve) => {
    const lines = readline.createInterface({ input: child.stdout });
    const timer = setTimeout(() => resolve(null), 30000);
    lines.on('line', (line) => {
      const found = /^listening http=(\d+) realtime-a=(\d+) realtime-b=(\d+)/.exec(line);
      if (!found) return;
      clearTimeout(timer);
      resolve(found);
    });
    child.once('exit', () => {
      clearTimeout(timer);
      resolve(null);
    });
  });
  const stop = async () => {
    child.stdin.end();
    await waitForExit(child, 10000);
  };
  if (!listening) {
    await stop();
    const said = errors.join('\n');
    if (workers > 1 && /unknown option --realtime-workers/.test(said)) return { unavailable: 'this server has no --realtime-workers' };
    throw new Error(`the server did not start:\n${said}`);
  }
  child.stdout.resume();
  return {
    pid: child.pid,
    urls: [`http://127.0.0.1:${listening[2]}`, `http://127.0.0.1:${listening[3]}`],
    cpuMicros: () => treeCpuMicros(child.pid),
    stop,
  };
}

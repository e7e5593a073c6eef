// The realtime server alone, for the waiting-room load test: both addresses on free loopback
// ports, N members in memory (nicknames "m0" .. "m<N-1>", member id "id-<nickname>"), no bots.
// Prints "ready <urlA> <urlB>"; answers each "cpu" line on standard input with the CPU time the
// process has used, in microseconds; ends when its standard input ends.
import http from 'node:http';
import readline from 'node:readline';
import { attachRealtime } from '../src/realtime/index.js';

const count = Number(process.argv[2] ?? 100);
const members = new Map();
for (let i = 0; i < count; i += 1) members.set(`m${i}`, { memberId: `id-m${i}`, nickname: `m${i}`, score: 0, coin: 0 });
const services = {
  members: {
    findByNickname: (n) => (members.has(n) ? { ...members.get(n) } : null),
    findById: () => null,
    spendCoins: () => ({ ok: false, reason: 'unknown' }),
    addScore: () => null,
  },
  catalogue: [],
  decodeMemberId: (text) => (typeof text === 'string' ? Buffer.from(text, 'base64').toString('utf8') || null : null),
};

const servers = [http.createServer(), http.createServer()];
const realtime = attachRealtime({
  servers,
  services,
  settings: { bots: { enabled: false }, chatBurstLines: 1e9, chatLinesPerSecond: 1e9 },
  log: () => {},
});
const listen = (server) =>
  new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(`http://127.0.0.1:${server.address().port}`)));
const urls = [await listen(servers[0]), await listen(servers[1])];
process.stdout.write(`ready ${urls[0]} ${urls[1]}\n`);

const input = readline.createInterface({ input: process.stdin });
input.on('line', (line) => {
  if (line.trim() !== 'cpu') return;
  const { user, system } = process.cpuUsage();
  process.stdout.write(`cpu ${user + system}\n`);
});
input.on('close', async () => {
  await realtime.close();
  for (const server of servers) server.close();
  process.exit(0);
});

// The waiting room under load, bounded in time and count, on loopback only: N clients (half on
// each address) enter one after another, then chat lines go round. The server runs in a process
// of its own so that its CPU time is its own. Prints, with the aims beside them: the server's CPU
// per delivered event for the entries and for the chat, and the p99 of a chat line's delivery.
//   node bench/lobbyLoad.mjs [clients] [chat lines]
import { spawn } from 'node:child_process';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';
import { io as connect } from 'socket.io-client';

const clients = Number(process.argv[2] ?? 400);
const chatLines = Number(process.argv[3] ?? 100);
const encodeId = (id) => Buffer.from(id, 'utf8').toString('base64');

const server = spawn(process.execPath, [fileURLToPath(new URL('./lobbyServer.mjs', import.meta.url)), String(clients)], {
  stdio: ['pipe', 'pipe', 'inherit'],
});
const deadline = setTimeout(() => {
  console.error('lobby load: did not finish within 120 s');
  server.kill('SIGKILL');
  process.exit(1);
}, 120000);
const lines = readline.createInterface({ input: server.stdout });
const waiting = [];
lines.on('line', (line) => waiting.shift()?.(line));
const nextLine = () => new Promise((resolve) => waiting.push(resolve));
const serverCpuMicros = async () => {
  const answer = nextLine();
  server.stdin.write('cpu\n');
  return Number((await answer).split(' ')[1]);
};

const [, urlA, urlB] = (await nextLine()).split(' ');
const sockets = [];
let delivered = 0;
const sentAt = new Map(); // chat line text -> time sent
const latencies = [];
let chatWaiter = null;
let chatDeliveries = 0;

for (let i = 0; i < clients; i += 1) {
  const socket = connect(i % 2 === 0 ? urlA : urlB, { transports: ['websocket'], forceNew: true, reconnection: false });
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('connect_error', reject);
  });
  socket.onAny((name, payload) => {
    delivered += 1;
    if (name !== 'wrM') return;
    const start = sentAt.get(payload);
    if (start === undefined) return;
    latencies.push(performance.now() - start);
    chatDeliveries += 1;
    if (chatWaiter && chatDeliveries >= chatWaiter.target) chatWaiter.resolve();
  });
  sockets.push(socket);
}

// Entries: each is announced to everybody already in the room (and the newcomer gets "tP").
const entered = [];
const cpuBeforeEntries = await serverCpuMicros();
const deliveredBeforeEntries = delivered;
for (let i = 0; i < clients; i += 1) {
  const nickname = `m${i}`;
  const own = new Promise((resolve) => {
    const onJoin = (payload) => {
      if (payload?.n === nickname) {
        sockets[i].off('wrJ', onJoin);
        resolve();
      }
    };
    sockets[i].on('wrJ', onJoin);
  });
  sockets[i].emit('waitingRoom', `${JSON.stringify({ i: encodeId(`id-${nickname}`), n: nickname, s: 0 })}\n`);
  entered.push(own);
}
await Promise.all(entered);
// Every announcement has arrived once the last one's count is everybody's: wait for the total.
const expectedEntryDeliveries = (clients * (clients + 1)) / 2 + clients;
while (delivered - deliveredBeforeEntries < expectedEntryDeliveries) await new Promise((resolve) => setTimeout(resolve, 5));
const entryCpu = (await serverCpuMicros()) - cpuBeforeEntries;

// Chat: one line at a time from a different client, each heard by all.
const cpuBeforeChat = await serverCpuMicros();
for (let k = 0; k < chatLines; k += 1) {
  const speaker = k % clients;
  const text = `line ${k}`;
  sentAt.set(`m${speaker} : ${text}`, performance.now());
  const all = new Promise((resolve) => (chatWaiter = { target: (k + 1) * clients, resolve }));
  sockets[speaker].emit('wrM', text);
  await all;
}
const chatCpu = (await serverCpuMicros()) - cpuBeforeChat;

latencies.sort((x, y) => x - y);
const p99 = latencies[Math.min(latencies.length - 1, Math.floor(latencies.length * 0.99))];
const entryPerDelivery = entryCpu / expectedEntryDeliveries;
const chatPerDelivery = chatCpu / (chatLines * clients);
console.log(`lobby clients=${clients} chat_lines=${chatLines}`);
console.log(`  entry_storm_server_cpu_s=${(entryCpu / 1e6).toFixed(3)} deliveries=${expectedEntryDeliveries}`);
console.log(`  entry_server_us_per_delivery=${entryPerDelivery.toFixed(2)}   aim: <= 3`);
console.log(`  chat_server_us_per_delivery=${chatPerDelivery.toFixed(2)}   aim: <= 3`);
console.log(`  chat_line_p99_ms=${p99.toFixed(1)} (one line in flight at a time)   aim: < 100`);

clearTimeout(deadline);
for (const socket of sockets) socket.disconnect();
server.stdin.end();
await new Promise((resolve) => server.once('exit', resolve));
process.exit(0);

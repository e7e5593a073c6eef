// What one write system call of a small frame to a loopback TCP socket costs the writer on this
// machine, with the reader in another process: the floor of the server's cost per delivery when
// every delivery is a write of its own. Run alone it prints the figure; realtimeLoad.mjs imports
// measureWriteCost and prints it beside its own.
//   node bench/writeCost.mjs
import { fork } from 'node:child_process';
import net from 'node:net';
import { fileURLToPath } from 'node:url';

const SOCKETS = 200;
const ROUNDS = 200;
const FRAME = Buffer.alloc(40, 0x61); // about a chat line's websocket frame

// The writer: connects, then writes one frame to each socket per turn of its loop, each its own
// system call, and reports its CPU time per write.
async function write(port) {
  const sockets = await Promise.all(
    Array.from(
      { length: SOCKETS },
      () =>
        new Promise((resolve, reject) => {
          const socket = net.connect(port, '127.0.0.1', () => resolve(socket));
          socket.setNoDelay(true);
          socket.once('error', reject);
        }),
    ),
  );
  const before = process.cpuUsage();
  for (let round = 0; round < ROUNDS; round++) {
    for (const socket of sockets) socket.write(FRAME);
    await new Promise((resolve) => setImmediate(resolve));
  }
  const used = process.cpuUsage(before);
  process.send({ usPerWrite: (used.user + used.system) / (SOCKETS * ROUNDS) });
  for (const socket of sockets) socket.end();
}

// → microseconds of the writer's CPU per write
export async function measureWriteCost() {
  const reader = net.createServer((socket) => socket.on('data', () => {}));
  await new Promise((resolve) => reader.listen(0, '127.0.0.1', resolve));
  const writer = fork(fileURLToPath(import.meta.url), ['--write', String(reader.address().port)]);
  const usPerWrite = await new Promise((resolve, reject) => {
    writer.once('message', (m) => resolve(m.usPerWrite));
    writer.once('exit', (code) => reject(new Error(`the writer ended (${code})`)));
  });
  writer.kill();
  reader.close();
  return usPerWrite;
}

if (process.argv[2] === '--write') {
  await write(Number(process.argv[3]));
} else if (process.argv[1] === fileURLToPath(import.meta.url)) {
  console.log(`loopback_write_us=${(await measureWriteCost()).toFixed(2)}`);
  process.exit(0);
}

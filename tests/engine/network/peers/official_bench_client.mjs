// The official socket.io-client@4 measured the same way as ours: ROUNDS
// bursts of COUNT events, then WARM unmeasured and PINGS measured single
// round trips. Prints one JSON line with events per wall second, events per
// CPU second of this process, and the median round trip in microseconds.
//
// With ROUNDS 0 only the round trips are timed (after the warm-up burst).
//
//   node official_bench_client.mjs PORT COUNT ROUNDS PINGS [WARM]
import { createRequire } from "node:module";

const require = createRequire(new URL("../../../../server/package.json", import.meta.url));
const { io } = require("socket.io-client");

const [port, count, rounds, pings, warm = 0] = process.argv.slice(2).map(Number);
const socket = io(`http://127.0.0.1:${port}`, { transports: ["websocket"], reconnection: false });

function burst() {
    return new Promise((resolve) => {
        let received = 0;
        const onEvent = () => {
            if (++received === count) {
                socket.off("b", onEvent);
                resolve();
            }
        };
        socket.on("b", onEvent);
        socket.emit("burst", String(count));
    });
}

function roundTrip(i) {
    return new Promise((resolve) => {
        socket.once("rtt", () => resolve());
        socket.emit("rtt", String(i));
    });
}

socket.on("connect", async () => {
    await burst(); // warm-up: JIT and buffers
    let wallNs = 0n;
    let cpuMicros = 0;
    for (let r = 0; r < rounds; ++r) {
        const cpu = process.cpuUsage();
        const start = process.hrtime.bigint();
        await burst();
        wallNs += process.hrtime.bigint() - start;
        const used = process.cpuUsage(cpu);
        cpuMicros += used.user + used.system;
    }
    for (let i = 0; i < warm; ++i)
        await roundTrip(i);
    const trips = [];
    for (let i = 0; i < pings; ++i) {
        const start = process.hrtime.bigint();
        await roundTrip(i);
        trips.push(Number(process.hrtime.bigint() - start) / 1000);
    }
    trips.sort((a, b) => a - b);
    const events = count * rounds;
    process.stdout.write(JSON.stringify({
        eventsPerSecond: events / (Number(wallNs) / 1e9),
        eventsPerCpuSecond: events / (cpuMicros / 1e6),
        rttMicros: trips[Math.floor(trips.length / 2)],
    }) + "\n");
    socket.close();
    process.exit(0);
});

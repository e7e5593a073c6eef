// The realtime server under load, bounded in time and count, on loopback only. The dev stack runs
// in processes of its own, started as `node src/index.js` is, once with one realtime process and
// once with four on a Redis of their own; the clients are spread over several load generator
// processes. For each it finds, by steps, the most clients the server serves with a p99 under
// 100 ms:
//   - the waiting room, every client sending a chat line every 10 s (each line is heard by all);
//   - four-player races, every player answering questions;
// and the server's CPU time per delivered event (entries and chat in the waiting room, the race).
// Every figure is printed with its aim beside it.
//   node bench/realtimeLoad.mjs [--generators N] [--window S] [--only one|four] [--search lobby|race]
//                               [--lobby-steps N,N...] [--race-steps N,N...] [--cpu-prof DIR]
//                               [--client lean|official|both] [--server-warnings]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { GeneratorPool } from './generatorPool.mjs';
import { percentile, percentile99 } from './latency.mjs';
import { measureWriteCost } from './writeCost.mjs';
import { startServer, startRedis, seedMembers, nicknameOf, memberIdOf, treeCpuMicros } from './serverUnderTest.mjs';

const P99_LIMIT_MS = 100;
const CHAT_PERIOD_MS = 10000;
const LOBBY_STEPS = [500, 1000, 1250, 1500, 1750, 2000, 2500, 3000, 3500, 4000];
const RACE_STEPS = [5000, 10000, 15000, 20000, 30000, 40000, 50000];
// Four processes are stepped through multiples of what one process reached, around the aims of
// their ratios (1.8 for the waiting room, 3.5 for races).
const FOUR_LOBBY_FACTORS = [1, 1.5, 2, 2.5];
const FOUR_RACE_FACTORS = [1, 2, 3, 4];
// A step leaves a moment for the load to settle before it is measured, and one for the last
// deliveries of the window to arrive after it.
const SETTLE_MS = 1000;
const RACE_SETTLE_MS = 4000; // the match-found countdown, then the first answers
const DRAIN_MS = 1500;
// A race step is measured once this share of its players is in a match, or after this long.
const IN_MATCH_SETTLED = 0.95;
const RACE_SETTLE_LIMIT_MS = 30000;
// A step whose busiest load generator was busier than this measured the generators.
const BUSY_LIMIT = 0.7;
const BISECTIONS = 2;
// What one load generator receives in a second and stays well under BUSY_LIMIT, with each kind of
// client (a busy waiting room's messages arrive several to a read), and what a racing player
// receives (a wrong word or a won question every few seconds, heard by four).
const DELIVERIES_PER_GENERATOR = { lean: 200000, official: 30000, both: 30000 };
const RACE_DELIVERIES_PER_PLAYER = 1;
const RUN_LIMIT_MS = 15 * 60 * 1000;

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at >= 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}
const GENERATORS = Number(option('--generators', 4));
const WINDOW_MS = Number(option('--window', 6)) * 1000;
const ONLY = option('--only', 'both');
const SEARCH = option('--search', 'both'); // lobby, race or both
// Steps of one's own instead of the searches' (comma-separated), to compare two builds.
const stepsOption = (name) => option(name, null)?.split(',').map(Number);
// Every process of the stack writes a CPU profile into this directory when it stops.
const CPU_PROFILE_DIR = option('--cpu-prof', null);
const LOBBY_STEPS_ASKED = stepsOption('--lobby-steps');
const RACE_STEPS_ASKED = stepsOption('--race-steps');
// The generators' client: the lean one (leanClient.mjs), the official socket.io client, or both on
// alternate generators, each step then showing what each kind of client saw.
const CLIENT = option('--client', 'lean');
// The stack's warnings and errors printed as they come (a lease lapsed, a worker replaced ...).
const SERVER_WARNINGS = process.argv.includes('--server-warnings');
if (!['lean', 'official', 'both'].includes(CLIENT)) throw new Error(`--client: lean, official or both, not ${CLIENT}`);

const nowMicros = () => Number(process.hrtime.bigint() / 1000n);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const fixed = (value, digits = 2) => (Number.isFinite(value) ? value.toFixed(digits) : String(value));

// A server process holds one descriptor per connection: its open-file limit bounds one process.
function openFileLimit() {
  const text = execFileSync('sh', ['-c', 'ulimit -n'], { encoding: 'utf8' }).trim();
  return text === 'unlimited' ? Infinity : Number(text);
}
const PER_PROCESS_CLIENTS = Math.floor((openFileLimit() - 300) / 100) * 100;
const PER_GENERATOR_CLIENTS = Math.floor(PER_PROCESS_CLIENTS * 0.75);

// Generators for the largest step: enough for its connections and for what its clients receive
// (in the waiting room that grows with the square of its clients), and never fewer than asked for;
// but no more than the cores the server leaves free. → { count, wanted }
const CORES = os.availableParallelism?.() ?? os.cpus().length;
function generatorsFor(kind, steps, workers) {
  const largest = Math.max(...steps);
  const received = kind === 'lobby' ? (largest * largest) / (CHAT_PERIOD_MS / 1000) : largest * RACE_DELIVERIES_PER_PLAYER;
  const byFiles = Math.ceil(largest / PER_GENERATOR_CLIENTS);
  const wanted = Math.max(GENERATORS, byFiles, Math.ceil(received / DELIVERIES_PER_GENERATOR[CLIENT]));
  // The server's processes, and with several its primary and Redis, need cores of their own.
  const spare = Math.max(2, CORES - workers - (workers > 1 ? 2 : 0));
  return { count: Math.max(GENERATORS, byFiles, Math.min(wanted, spare)), wanted };
}

function answerTable() {
  const file = new URL('../data/catalogue.json', import.meta.url);
  const stages = JSON.parse(fs.readFileSync(file, 'utf8')).stages;
  return [...stages].sort((a, b) => a.stage - b.stage).map((s) => s.questions.map((q) => q.answer));
}

function membersFrom(first, count) {
  return Array.from({ length: count }, (_, k) => ({ nickname: nicknameOf(first + k), memberId: memberIdOf(first + k) }));
}

// Tells the generators a moment ahead where the window starts or ends, and waits for it.
const MARK_AHEAD_MS = 100;
async function mark(pool, type) {
  const at = nowMicros() + MARK_AHEAD_MS * 1000;
  await pool.all({ type, at }, 'marked');
  await sleep(Math.max(0, (at - nowMicros()) / 1000));
}

// One measured interval: the server's CPU time and what the generators saw inside it.
async function measure(server, pool, durationMs, { drainMs = DRAIN_MS, during = null } = {}) {
  await mark(pool, 'windowStart');
  const cpuBefore = server.cpuMicros();
  const redisBefore = server.redisCpuMicros?.() ?? 0;
  const startedAt = performance.now();
  if (during) await during();
  else await sleep(durationMs);
  const cpu = server.cpuMicros() - cpuBefore;
  const redisCpu = (server.redisCpuMicros?.() ?? 0) - redisBefore;
  const wall = performance.now() - startedAt;
  await mark(pool, 'windowEnd');
  await sleep(drainMs);
  const reports = await pool.all({ type: 'report' }, 'report');
  const deliveries = reports.reduce((sum, r) => sum + r.deliveries, 0);
  const missing = reports.reduce((sum, r) => sum + r.expected - r.received, 0);
  const latency = percentile99(reports.map((r) => r.histogram), missing);
  return {
    cpuShare: cpu / 1000 / wall,
    // Redis is not the server's, but what four processes cost is theirs and their Redis's.
    redisNote: server.redisCpuMicros ? `   redis_cores=${fixed(redisCpu / 1000 / wall)}` : '',
    usPerDelivery: cpu / deliveries,
    deliveries,
    latency,
    generatorBusy: Math.max(...reports.map((r) => r.utilisation)),
    inMatch: reports.reduce((sum, r) => sum + r.inMatch, 0),
    closedByServer: reports.reduce((sum, r) => sum + r.closedByServer, 0),
    clientCheck: pool.client === 'both' ? clientCheck(pool, reports, durationMs || wall) : '',
  };
}

// With both kinds of client, what each saw in the same window: the same load should give the
// same deliveries per client and the same latencies; only their generators' busyness differs.
function clientCheck(pool, reports, windowMs) {
  const kinds = ['lean', 'official'].map((kind) => {
    const mine = reports.filter((_, k) => pool.clientOf(k) === kind);
    const clients = mine.reduce((sum, r) => sum + r.clients, 0);
    const deliveries = mine.reduce((sum, r) => sum + r.deliveries, 0);
    // What a generator's clients sent is heard on every generator: the missing are only known
    // for all of them together.
    const histograms = mine.map((r) => r.histogram);
    const median = percentile(histograms, 0, 0.5).value;
    const p99 = percentile(histograms, 0, 0.99).value;
    const busy = Math.max(...mine.map((r) => r.utilisation));
    const perClient = deliveries / Math.max(1, clients) / (windowMs / 1000);
    return `${kind}: ${fixed(perClient, 3)} deliveries/client/s, p50 ${fixed(median, 1)} p99 ${fixed(p99, 1)} ms, busy ${fixed(busy)}`;
  });
  return `\n      clients compared: ${kinds.join('; ')}`;
}

// The searches. Each steps its load up until a step's p99 passes the limit, then halves the gap
// between the last step that passed and the first that failed a few times, so that the count is
// not one of the coarse steps. A step whose busiest load generator is over BUSY_LIMIT measured the
// generators, not the server: the search stops there and says so, whether the step passed or not.
async function search(steps, unit, runStep) {
  let passed = 0;
  let best = null;
  let failed = null;
  let generatorBound = null;
  const attempt = async (count) => {
    const step = await runStep(count);
    if (step === null) return false;
    if (step.fellBehind) {
      failed = count;
      return false;
    }
    if (step.generatorBusy > BUSY_LIMIT) {
      generatorBound = count;
      return false;
    }
    if (!step.ok) {
      failed = count;
      return false;
    }
    passed = count;
    best = step.figures;
    return true;
  };
  for (const count of steps) {
    if (!(await attempt(count))) break;
  }
  for (let k = 0; k < BISECTIONS && failed !== null && generatorBound === null && passed > 0; k++) {
    const middle = roundTo((passed + failed) / 2, unit);
    if (middle <= passed || middle >= failed) break;
    await attempt(middle);
  }
  return { count: passed, best, generatorBound, capped: passed === steps.at(-1) };
}

// Brings the pool to `count` clients: new members connected, or the last ones disconnected.
function clientsOf(server, pool, members) {
  let connected = 0;
  let nextMember = 0;
  return async (count) => {
    if (count > connected) {
      const replies = await pool.connect(server.urls, membersFrom(nextMember, count - connected));
      const retried = replies.reduce((sum, r) => sum + r.retried, 0);
      if (retried > 0) {
        const why = replies.find((r) => r.firstFailure)?.firstFailure;
        console.log(`    ${count}: ${retried} connections took a second attempt (the first failure: ${why})`);
      }
      nextMember += count - connected;
    } else if (count < connected) {
      await pool.shed(connected - count);
    }
    const added = count > connected;
    connected = count;
    if (nextMember > members) throw new Error(`more members needed than the ${members} seeded`);
    return added;
  };
}

const closedNote = (figures) => (figures.closedByServer > 0 ? `   closed_by_server=${figures.closedByServer}` : '');

const verdict = (step) =>
  step.generatorBusy > BUSY_LIMIT ? '   generator-bound (not the server\'s limit)' : step.ok ? '' : '   over the limit';

async function searchWaitingRoom(server, steps, generators, members) {
  const pool = new GeneratorPool(generators, { client: CLIENT });
  const moveTo = clientsOf(server, pool, members);
  let lastEntries = null;
  console.log('  waiting room: a chat line every 10 s from every client, heard by all');
  console.log('    clients  p99_ms  missing  server_cores  entry_us/delivery  chat_us/delivery  generator_busy');
  try {
    return await search(steps, 50, async (count) => {
      let entries;
      let chat;
      try {
        await pool.all({ type: 'chatStop' }, 'stopped');
        const added = await moveTo(count);
        await sleep(DRAIN_MS);
        // Each entry is announced to everybody already in the room: the storm of a whole step.
        entries = added
          ? await measure(server, pool, 0, { drainMs: 0, during: () => pool.all({ type: 'enterLobby' }, 'entered') })
          : null;
        await pool.all({ type: 'chat', periodMs: CHAT_PERIOD_MS, roomSize: count });
        await sleep(SETTLE_MS);
        chat = await measure(server, pool, WINDOW_MS);
      } catch (error) {
        console.log(`    ${count}: failed: ${error.message}`);
        return null;
      }
      lastEntries = entries ?? lastEntries;
      const step = { ok: chat.latency.p99 < P99_LIMIT_MS, generatorBusy: chat.generatorBusy, figures: { entries: lastEntries, chat } };
      console.log(
        `    ${String(count).padEnd(7)}  ${fixed(chat.latency.p99, 1).padEnd(6)}  ${String(chat.latency.missing).padEnd(7)}  ` +
          `${fixed(chat.cpuShare).padEnd(12)}  ${(entries ? fixed(entries.usPerDelivery) : '-').padEnd(17)}  ` +
          `${fixed(chat.usPerDelivery).padEnd(16)}  ${fixed(chat.generatorBusy)}${chat.redisNote}${verdict(step)}${chat.clientCheck}`,
      );
      return step;
    });
  } finally {
    await pool.close();
  }
}

// Waits until nearly every player is in a match (players between two matches are not), or gives
// up after a while: a server that cannot form matches as fast as they are asked for shows it as
// players missing from the window.
async function settleRace(pool, count) {
  const started = performance.now();
  await sleep(RACE_SETTLE_MS);
  while (performance.now() - started < RACE_SETTLE_LIMIT_MS) {
    const status = await pool.all({ type: 'status' }, 'status');
    if (status.reduce((sum, s) => sum + s.inMatch, 0) >= count * IN_MATCH_SETTLED) return;
    await sleep(1000);
  }
}

// stack: { server, restart() → a fresh server }. A step down starts again on a fresh stack: one
// pushed over its limit leaves a storm behind (the matches its departed players broke send the
// others back to the waiting room at once, where every entry is announced to everybody), which
// the step below would measure instead of its own load.
async function searchRace(stack, steps, generators, members) {
  let server = stack.server;
  let pool = new GeneratorPool(generators, { client: CLIENT });
  let moveTo = clientsOf(server, pool, members);
  let connected = 0;
  const answers = answerTable();
  console.log('  race: four-player matches, every player answering or trying a word each question');
  console.log('    players  in_match  p99_ms  missing  server_cores  us/delivery  deliveries/s  generator_busy');
  try {
    return await search(steps, 100, async (count) => {
      let race;
      try {
        if (count < connected) {
          await pool.close();
          server = await stack.restart();
          pool = new GeneratorPool(generators, { client: CLIENT });
          moveTo = clientsOf(server, pool, members);
        }
        connected = count;
        await moveTo(count);
        await pool.all({ type: 'race', answerTable: answers }, 'queued');
        await settleRace(pool, count);
        race = await measure(server, pool, WINDOW_MS);
      } catch (error) {
        // Entries and matches the server could not keep up with are its limit; anything else ends
        // the search.
        const fellBehind = /did not answer/.test(error.message);
        console.log(`    ${count}: failed: ${error.message}${fellBehind ? '   over the limit' : ''}`);
        return fellBehind ? { fellBehind } : null;
      }
      const step = { ok: race.latency.p99 < P99_LIMIT_MS, generatorBusy: race.generatorBusy, figures: race };
      console.log(
        `    ${String(count).padEnd(7)}  ${String(race.inMatch).padEnd(8)}  ${fixed(race.latency.p99, 1).padEnd(6)}  ${String(race.latency.missing).padEnd(7)}  ` +
          `${fixed(race.cpuShare).padEnd(12)}  ${fixed(race.usPerDelivery).padEnd(11)}  ` +
          `${String(Math.round(race.deliveries / (WINDOW_MS / 1000))).padEnd(12)}  ${fixed(race.generatorBusy)}` +
          `${race.redisNote}${closedNote(race)}${verdict(step)}${race.clientCheck}`,
      );
      return step;
    });
  } finally {
    await pool.close();
  }
}

function freshDataDir(count) {
  // tmpfs when there is one: every won question writes the winner's score, and the figure is the
  // realtime server's, not the disk's fsync.
  const base = fs.existsSync('/dev/shm') ? '/dev/shm' : os.tmpdir();
  const dir = fs.mkdtempSync(path.join(base, 'realtime-load-'));
  seedMembers(dir, count);
  return dir;
}

const roundTo = (value, unit) => Math.max(unit, Math.round(value / unit) * unit);

// → { lobby, race, raceCappedByFiles }: the steps of both searches
function stepsFor(workers, one) {
  if (LOBBY_STEPS_ASKED || RACE_STEPS_ASKED) {
    return { lobby: LOBBY_STEPS_ASKED ?? LOBBY_STEPS, race: RACE_STEPS_ASKED ?? RACE_STEPS, raceCappedByFiles: false };
  }
  if (workers > 1 && one?.lobby.count > 0 && one?.race.count > 0) {
    return {
      lobby: FOUR_LOBBY_FACTORS.map((f) => roundTo(one.lobby.count * f, 50)),
      race: FOUR_RACE_FACTORS.map((f) => roundTo(one.race.count * f, 100)),
      raceCappedByFiles: false,
    };
  }
  if (workers > 1 || PER_PROCESS_CLIENTS >= RACE_STEPS.at(-1)) {
    return { lobby: LOBBY_STEPS, race: RACE_STEPS, raceCappedByFiles: false };
  }
  // One process can hold no more connections than its open-file limit allows.
  return {
    lobby: LOBBY_STEPS,
    race: [...RACE_STEPS.filter((s) => s < PER_PROCESS_CLIENTS), PER_PROCESS_CLIENTS],
    raceCappedByFiles: true,
  };
}

// One configuration: a fresh stack for each search, so that one's clients do not load the other.
async function runConfiguration(label, { workers, one = null }) {
  const steps = stepsFor(workers, one);
  // A search that steps down disconnects clients and brings fresh members when it steps up again.
  const members = 2 * Math.max(...steps.race, ...steps.lobby);
  const dataDir = freshDataDir(members);
  const generators = { lobby: generatorsFor('lobby', steps.lobby, workers), race: generatorsFor('race', steps.race, workers) };
  let redis = null;
  if (workers > 1) {
    try {
      redis = await startRedis();
    } catch (error) {
      console.log(`${label}: not available (${error.message})`);
      fs.rmSync(dataDir, { recursive: true, force: true });
      return null;
    }
  }
  try {
    const start = async () => {
      const started = await startServer({ dataDir, workers, redisUrl: redis?.url, cpuProfileDir: CPU_PROFILE_DIR, showWarnings: SERVER_WARNINGS });
      if (redis && !started.unavailable) started.redisCpuMicros = () => treeCpuMicros(redis.pid);
      return started;
    };
    let server = await start();
    if (server.unavailable) {
      console.log(`${label}: not available (${server.unavailable})`);
      return null;
    }
    console.log(
      `${label} (clients on ${generators.lobby.count} load generator processes in the waiting room, ` +
        `${generators.race.count} in races; windows of ${WINDOW_MS / 1000} s; ${CORES} cores)`,
    );
    for (const [kind, { count, wanted }] of Object.entries(generators)) {
      if (wanted > count) {
        console.log(
          `  the ${kind === 'lobby' ? 'waiting room' : 'race'}'s largest step wants ${wanted} load generators, this machine leaves cores for ${count}: ` +
            'its larger steps may be generator-bound',
        );
      }
    }
    console.log('  missing: deliveries owed but not seen (counted as too late); server_cores: its CPU seconds a second;');
      console.log(
      `  generator_busy: the busiest generator's event-loop utilisation; over ${BUSY_LIMIT} the step measured the generators and the search stops`,
    );
    // A fresh stack on a fresh Redis: a stopped process gives its players' nicknames up within
    // a moment only (several thousand take longer), and the next search's clients are the same
    // members.
    const restart = async () => {
      await server.stop();
      if (redis) {
        await redis.stop();
        redis = await startRedis();
      }
      server = await start();
      return server;
    };
    let lobby = { count: 0, best: null, capped: false, generatorBound: null };
    if (SEARCH !== 'race') {
      try {
        lobby = await searchWaitingRoom(server, steps.lobby, generators.lobby.count, members);
      } finally {
        await restart();
      }
    }
    let race = { count: 0, best: null, capped: false, generatorBound: null };
    try {
      if (SEARCH !== 'lobby') race = await searchRace({ server, restart }, steps.race, generators.race.count, members);
    } finally {
      await server.stop();
    }
    race.cappedByFiles = race.capped && steps.raceCappedByFiles;
    return { lobby, race };
  } finally {
    await redis?.stop();
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
}

const boundNote = (result) =>
  result.generatorBound ? ` (the search stopped at ${result.generatorBound}: generator-bound, so at least this many)` : '';

function printSummary(label, result) {
  const { lobby, race } = result;
  const lobbyNote = lobby.capped ? ` (the search stops at ${lobby.count})` : boundNote(lobby);
  const raceNote = race.capped
    ? ` (the search stops there: ${race.cappedByFiles ? `the open-file limit of one process, ${openFileLimit()}` : 'its last step'})`
    : boundNote(race);
  console.log(`  ${label}:`);
  console.log(`    waiting_room_clients_p99_under_100ms=${lobby.count}${lobbyNote}   aim: >= 1500`);
  if (lobby.best) {
    const entries = lobby.best.entries;
    if (entries) console.log(`    entry_server_us_per_delivery=${fixed(entries.usPerDelivery)} (entries up to ${lobby.count})   aim: <= 3`);
    console.log(`    chat_server_us_per_delivery=${fixed(lobby.best.chat.usPerDelivery)} (${lobby.count} clients)   aim: <= 3`);
  }
  console.log(`    racing_players_p99_under_100ms=${race.count}${raceNote}   aim: >= 20000`);
  if (race.best) {
    console.log(
      `    race_server_us_per_delivery=${fixed(race.best.usPerDelivery)} (${race.count} players; the words that cause them included)   aim: <= 3`,
    );
  }
}

const deadline = setTimeout(() => {
  console.error(`realtime load: did not finish within ${RUN_LIMIT_MS / 60000} minutes`);
  process.exit(1);
}, RUN_LIMIT_MS);

const writeCost = await measureWriteCost();
console.log(`loopback_write_us=${fixed(writeCost)} (one small write to a loopback socket read by another process: what a delivery costs when it is a write of its own)`);
const one = ONLY === 'four' ? null : await runConfiguration('one process', { workers: 1 });
const four = ONLY === 'one' ? null : await runConfiguration('four processes', { workers: 4, one });
console.log('realtime load summary');
if (one) printSummary('one process', one);
if (four) printSummary('four processes', four);
if (one && four) {
  const ratio = (a, b) => (b > 0 ? fixed(a / b) : 'n/a');
  // A search stopped by its generators gives a lower bound; one stopped by the server, the figure.
  const ratioNote = (mine, theirs) =>
    [
      mine.generatorBound ? ' (four processes generator-bound: at least this)' : '',
      mine.capped ? ' (four processes passed the search\'s last step: at least this)' : '',
      theirs.generatorBound ? ' (one process generator-bound: at most this)' : '',
      theirs.capped && !theirs.cappedByFiles ? ' (one process passed the search\'s last step: at most this)' : '',
    ].join('');
  const capNote = one.race.cappedByFiles ? ' (one process stopped at its open-file limit, not at its p99)' : '';
  console.log(
    `  four_vs_one_racing_players=${ratio(four.race.count, one.race.count)}${capNote}${ratioNote(four.race, one.race)}   aim: >= 3.5`,
  );
  console.log(`  four_vs_one_waiting_room=${ratio(four.lobby.count, one.lobby.count)}${ratioNote(four.lobby, one.lobby)}   aim: >= 1.8`);
} else if (one && ONLY !== 'one') {
  console.log('  four processes: not available (this server has no --realtime-workers)');
}
clearTimeout(deadline);
process.exit(0);

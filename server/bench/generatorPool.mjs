// The load generator processes (loadGenerator.mjs) and the parent's side of talking to them.
// Several processes so that the clients' own work never limits what the server is shown.
import { fork } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const GENERATOR = fileURLToPath(new URL('./loadGenerator.mjs', import.meta.url));
const REPLY_LIMIT_MS = 120000;

class Generator {
  constructor() {
    this.child = fork(GENERATOR, [], { stdio: ['ignore', 'inherit', 'inherit', 'ipc'] });
    this.waiting = new Map(); // reply type -> [resolve, reject]
    this.failure = null;
    this.child.on('message', (message) => {
      if (message.type === 'error') {
        this.failure = new Error(`a load generator failed: ${message.message.split('\n')[0]}`);
        for (const [, reject] of this.waiting.values()) reject(this.failure);
        this.waiting.clear();
        return;
      }
      const waiter = this.waiting.get(message.type);
      this.waiting.delete(message.type);
      waiter?.[0](message);
    });
    this.child.on('exit', (code) => {
      const error = new Error(`a load generator ended (${code})`);
      for (const [, reject] of this.waiting.values()) reject(error);
      this.waiting.clear();
    });
  }

  // Sends a command; with a reply type, resolves with that reply, or fails after two minutes.
  ask(message, replyType = null) {
    if (this.failure) return Promise.reject(this.failure);
    const answer = replyType
      ? new Promise((resolve, reject) => {
          const timer = setTimeout(() => {
            this.waiting.delete(replyType);
            reject(new Error(`a load generator did not answer "${message.type}" within ${REPLY_LIMIT_MS / 1000} s`));
          }, REPLY_LIMIT_MS);
          const settle = (finish) => (value) => {
            clearTimeout(timer);
            finish(value);
          };
          this.waiting.set(replyType, [settle(resolve), settle(reject)]);
        })
      : Promise.resolve(null);
    this.child.send(message);
    return answer;
  }
}

export class GeneratorPool {
  // client: 'lean' or 'official' for every generator, or 'both': the official client on every
  // other generator, so that one window measures both on the same load (clientOf(k) tells).
  constructor(count, { client = 'lean' } = {}) {
    this.generators = Array.from({ length: count }, () => new Generator());
    this.client = client;
  }

  clientOf(k) {
    if (this.client !== 'both') return this.client;
    return k % 2 === 0 ? 'lean' : 'official';
  }

  get size() {
    return this.generators.length;
  }

  // The same command to every generator.
  all(message, replyType = null) {
    return Promise.all(this.generators.map((g) => g.ask(message, replyType)));
  }

  // Members dealt out in turn, so that every generator holds an equal share. Each generator
  // connects from a loopback address of its own, so that each has the whole range of local ports.
  connect(urls, members) {
    return Promise.all(
      this.generators.map((g, k) =>
        g.ask(
          {
            type: 'connect',
            urls,
            members: members.filter((_, i) => i % this.size === k),
            localAddress: `127.0.0.${2 + (k % 250)}`,
            client: this.clientOf(k),
          },
          'connected',
        ),
      ),
    );
  }

  // Disconnects `count` clients, an equal share from every generator.
  shed(count) {
    return Promise.all(
      this.generators.map((g, k) => g.ask({ type: 'shed', count: Math.floor(count / this.size) + (k < count % this.size ? 1 : 0) }, 'shed')),
    );
  }

  async close() {
    await Promise.all(
      this.generators.map(
        (g) =>
          new Promise((resolve) => {
            if (g.child.exitCode !== null) return resolve();
            g.child.once('exit', resolve);
            g.child.send({ type: 'close' });
            setTimeout(() => g.child.kill('SIGKILL'), 10000).unref();
          }),
      ),
    );
  }
}

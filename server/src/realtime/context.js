// What every event handler works with: the state (in this process's memory, or shared through
// Redis), the settings, the game server's services, the timers, the log, and the socket.io servers
// that carry the messages. One context serves both addresses.

import { resolveSettings } from './settings.js';
import { Timers } from './timers.js';
import { PointBook } from './points.js';

export function makeLogger(log) {
  if (typeof log === 'function') return { info: log, warn: log, error: log };
  const quiet = () => {};
  return {
    info: typeof log?.info === 'function' ? log.info.bind(log) : quiet,
    warn: typeof log?.warn === 'function' ? log.warn.bind(log) : quiet,
    error: typeof log?.error === 'function' ? log.error.bind(log) : quiet,
  };
}

// `shared`: other processes share the state, and the socket.io Redis adapter carries what is
// sent to any of them.
export function createContext({ services, settings, log, state, proc, shared = false, random = Math.random }) {
  const logger = makeLogger(log);
  return {
    services,
    settings: resolveSettings(settings),
    log: logger,
    state,
    timers: new Timers((error) => logger.error(`timer failed: ${error?.stack ?? error}`)),
    points: new PointBook(services?.members ?? {}, logger),
    random,
    now: () => performance.now() / 1000,
    proc, // this process's name in the state
    shared,
    ios: [], // the socket.io servers of this process's addresses
    io: null, // the one that sends to players on other processes
    lobbyFeeds: [], // what each of them writes to the waiting room (lobbyFeed.js)
    relay: null, // with other processes: what reaches their players (relay.js)
    sockets: new Map(), // the connections on this process, by socket id
    departing: new Map(), // socket id -> the departure of a connection here that has just closed
    botTimers: new Map(), // match id -> the timers of the bots of a match this process owns
    matchingTimer: null,
    closed: false,
  };
}

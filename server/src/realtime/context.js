// What every event handler works with: the shared state, the settings, the game server's services,
// the timers and the log. One context serves both addresses.

import { resolveSettings } from './settings.js';
import { RealtimeState } from './state.js';
import { Timers } from './timers.js';

function makeLogger(log) {
  if (typeof log === 'function') return { info: log, warn: log, error: log };
  const quiet = () => {};
  return {
    info: typeof log?.info === 'function' ? log.info.bind(log) : quiet,
    warn: typeof log?.warn === 'function' ? log.warn.bind(log) : quiet,
    error: typeof log?.error === 'function' ? log.error.bind(log) : quiet,
  };
}

export function createContext({ services, settings, log, random = Math.random }) {
  const logger = makeLogger(log);
  return {
    services,
    settings: resolveSettings(settings),
    log: logger,
    state: new RealtimeState(),
    timers: new Timers((error) => logger.error(`timer failed: ${error?.stack ?? error}`)),
    random,
    now: () => performance.now() / 1000,
    nextMatchId: 1,
    nextBotSerial: 1,
    matchingTimer: null,
    closed: false,
  };
}

// Points won in races, written once a turn: every point a turn of the event loop awards goes to
// the database in one transaction. Several processes write to one SQLite file, and each write
// transaction takes the file's one write lock; a process that finds it taken waits (at least a
// millisecond, its event loop with it). Fewer transactions take the lock less often.
//
// addScore then answers nothing (the race does not use the new score); a failure to write is
// logged, as the race logs one of its own.

/** → { services, flush() }: services whose members.addScore is batched, and what writes the rest now. */
export function batchScores(services, log) {
  const members = services.members;
  if (typeof members.addScores !== 'function') return { services, flush: () => {} };
  let pending = null; // member id -> points not written yet
  const flush = () => {
    const changes = pending;
    pending = null;
    if (!changes) return;
    try {
      members.addScores(changes);
    } catch (error) {
      log.error(`could not add a point for ${[...changes.keys()].join(', ')}: ${error?.message ?? error}`);
    }
  };
  const addScore = (memberId, delta) => {
    if (!Number.isSafeInteger(delta)) throw new TypeError(`delta must be an integer, got ${delta}`);
    if (!pending) {
      pending = new Map();
      setImmediate(flush);
    }
    pending.set(memberId, (pending.get(memberId) ?? 0) + delta);
    return null;
  };
  // Everything else is the services' own, as it is when called (the services are frozen, so the
  // views stand in front of them rather than wrap them).
  const batched = new Proxy({}, { get: (_, name) => (name === 'addScore' ? addScore : members[name]) });
  return { services: new Proxy({}, { get: (_, name) => (name === 'members' ? batched : services[name]) }), flush };
}

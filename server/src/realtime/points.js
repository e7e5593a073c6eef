// The points won in a race, stored in the game server's database. Storing one is a transaction,
// and a transaction's commit costs far more than the update in it, so the points won in one turn
// of the event loop are stored together, in one transaction, at the end of that turn.
//
// A point is stored before anybody can hear it was won: the turn's messages sit in corked sockets
// until the turn ends (writeBatching.js), and the writer calls flush() before it uncorks them. A
// process that dies in between loses the point together with its announcement, which nobody has
// heard; one that stops cleanly flushes first. What goes to other processes through Redis is
// published only after a flush (relay.js). Where a message may leave before the turn ends (a
// long-polling client), the caller flushes before sending.

export class PointBook {
  #members;
  #log;
  #pending = []; // [memberId, nickname] of the points won since the last flush
  #scheduled = false;

  // `members` is the services' members: addScores(ids) stores several in one transaction when it
  // has it, addScore(id, 1) one at a time otherwise.
  constructor(members, log) {
    this.#members = members;
    this.#log = log;
  }

  add(memberId, nickname) {
    this.#pending.push([memberId, nickname]);
    // A turn that writes nothing to a websocket still stores its points when it ends.
    if (!this.#scheduled) {
      this.#scheduled = true;
      setImmediate(() => this.flush());
    }
  }

  get size() {
    return this.#pending.length;
  }

  flush() {
    this.#scheduled = false;
    if (this.#pending.length === 0) return;
    const points = this.#pending;
    this.#pending = [];
    if (points.length > 1 && typeof this.#members.addScores === 'function') {
      try {
        this.#members.addScores(points.map(([memberId]) => memberId));
        return;
      } catch {
        // One point the database refuses must not cost the others theirs: one at a time, below.
      }
    }
    for (const [memberId, nickname] of points) {
      try {
        this.#members.addScore(memberId, 1);
      } catch (error) {
        this.#log.error(`could not add a point for ${nickname}: ${error?.message ?? error}`);
      }
    }
  }
}

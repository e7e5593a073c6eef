// One write system call per connection per turn of the event loop, however many messages that
// turn sends it, and, where asked, for a busy connection one every few milliseconds.
//
// Left alone, every message to a websocket is a write of its own: socket.io hands each packet to
// engine.io, engine.io to ws, and ws writes the frame to the TCP socket at once. A chat line in a
// waiting room of N players is N writes, and a turn that relays several lines (or a question won
// and the words around it) is several writes to each socket. The system call is most of what a
// delivery costs.
//
// So the first time a turn flushes packets to a websocket connection, its TCP socket is corked,
// and every socket corked in this turn is uncorked together in the check phase (setImmediate),
// right after the poll phase that read the messages causing the sends. Uncorking writes all the
// frames queued meanwhile with one writev. The frames are the same bytes in the same order; only
// the number of system calls changes. engine.io keeps back what is sent to a connection while its
// last write is under way and flushes it once that write is done, which now falls in the next
// turn: a socket still gets one write a turn, and a message waits a turn or two at most.
//
// Why here and not elsewhere: engine.io announces each flush to the transport with its public
// "flush" event, just before the packets go to ws, which is the one place every packet to a
// connection passes (pings included). Corking the TCP socket uses the stream's own cork/uncork,
// which nest: ws's own cork around a frame's header and body stays balanced inside ours. The TCP
// socket is the one ws writes to, reached as engine.io itself reaches it (the ws object's
// _socket); a connection whose transport is not a websocket (long polling) is left as it is.
// setImmediate rather than process.nextTick: a tick ends with the one callback that sent the
// messages, the check phase only after every message the poll phase read, so a busy server
// gets the larger batches. Ending a socket uncorks it; a destroyed one needs no uncork.
//
// A turn is not always a batch: with several processes, what other processes send arrives from
// Redis one publication at a time, each in a turn of its own, and a socket that hears from several
// in a row (a match's players sit on different processes) would get a write for each. So there
// a socket written less than spacingMs ago is held, corked, until that much time has passed (all
// the sockets held meanwhile go out together, on one timer). A socket that hears something now
// and then (a race) is written at once, as before; one that hears a lot gets a write every few
// milliseconds with everything since, which waits spacingMs at most. (The waiting room spaces
// its own writes: lobbyFeed.js.)
// A server on its own needs none: what its clients send arrives in batches, and what it sends
// goes out in the same turns.
// A server about to close asks for what is held to go first (drain()): closing engine.io drops
// what a connection has not written yet.
// beforeWrite, when given, runs before any socket held or corked here is written to: whatever the
// messages about to go out report has to be stored by then (the points won, points.js).


// The TCP socket under an engine.io connection's websocket, or null for any other transport.
export function tcpSocketOf(conn) {
  const transport = conn.transport;
  if (transport?.name !== 'websocket') return null;
  const tcp = transport.socket?._socket;
  return tcp && typeof tcp.cork === 'function' ? tcp : null;
}

const nextTurn = () => new Promise((resolve) => setImmediate(resolve));

// → { drain() }: drain() holds nothing from then on and resolves once what was held, and what
// engine.io queued behind it, has been written.
export function batchWritesPerTurn(engine, { spacingMs = 0, beforeWrite = () => {} } = {}) {
  let corked = new Set(); // the TCP sockets this turn has corked
  let scheduled = false;
  let held = new Set(); // the TCP sockets corked until the timer, written to a moment ago
  let heldTimer = null;
  const lastWriteAt = new WeakMap();

  const release = (sockets) => {
    try {
      beforeWrite();
    } finally {
      const now = performance.now();
      for (const tcp of sockets) {
        if (!tcp.destroyed && tcp.writableCorked > 0) tcp.uncork();
        lastWriteAt.set(tcp, now);
      }
    }
  };
  const uncorkTurn = () => {
    const sockets = corked;
    corked = new Set();
    scheduled = false;
    release(sockets);
  };
  const uncorkHeld = () => {
    const sockets = held;
    held = new Set();
    heldTimer = null;
    release(sockets);
  };

  let draining = false;

  engine.on('flush', (conn) => {
    const tcp = tcpSocketOf(conn);
    if (!tcp || tcp.destroyed || corked.has(tcp) || held.has(tcp)) return;
    tcp.cork();
    const since = performance.now() - (lastWriteAt.get(tcp) ?? -Infinity);
    if (since < spacingMs && !draining) {
      held.add(tcp);
      heldTimer ??= setTimeout(uncorkHeld, spacingMs - since);
      return;
    }
    corked.add(tcp);
    if (!scheduled) {
      scheduled = true;
      setImmediate(uncorkTurn);
    }
  });

  return {
    async drain() {
      draining = true;
      clearTimeout(heldTimer);
      uncorkHeld();
      // A write's completion lets engine.io flush what waited behind it, which goes a turn later.
      for (let turn = 0; turn < 3; turn++) await nextTurn();
    },
  };
}

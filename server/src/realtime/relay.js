// Messages for players on other processes, sent only to the processes that hold them. Each
// process listens on a Redis channel of its own; what one turn of the event loop sends to the
// players of another process goes there as one message, however many matches and players it is
// for. Sent through the socket.io adapter instead, every message would be one publication that
// every other process reads and decodes, though usually one of them holds the player.
//
// A player's process is known from the match it plays in (each player of a match carries it, see
// redisState.js); a socket whose process is not known yet is reached through the adapter, as
// before. Order: what this process sends to one socket arrives in the order it was sent, by
// whichever way it goes. Both ways publish on the one connection the adapter publishes on, and
// what the relay holds goes first whenever the adapter publishes. Each socket.io server of a
// process reads the relay's channel on the connection its adapter reads on, and delivers to its
// own sockets only: both ways reach a socket through one connection, one message after another.
//
// The waiting room is on every process: what it hears goes to all the others on one channel they
// all read, as the packet this process encoded, one publication a turn for all of the turn's
// messages. A process adds what it reads there to its own lobby feeds (lobbyFeed.js) and leaves
// out its own, which its feeds had already. The waiting room's messages and those for players are
// not held past each other: a turn that turns from one to the other publishes what it held first,
// so that a process reads both in the order they were sent.

// At most this many messages in one publication; the rest go in the next.
const MESSAGES_PER_PUBLICATION = 2000;

/**
 * pub: the Redis client the adapter publishes on; channelOf(proc): a process's channel;
 * lobbyChannel: the waiting room's; procOf(sid): the process of a socket, or null;
 * viaAdapter(sids, event, payload); beforePublish(): runs before anything is published (what the
 * messages report is stored first, points.js).
 * → { send(sids, event, payload), sendToLobby(packet), flush(), listen(sub, deliverHere, lobbyFeed) }
 */
export function createRelay({ pub, proc, channelOf, lobbyChannel, procOf, viaAdapter, beforePublish = () => {}, log }) {
  // process -> [JSON of [sids, event, payload], ...], for the end of this turn; encoded when sent,
  // as the adapter does, so that what the sender does with the payload afterwards changes nothing.
  const held = new Map();
  let lobbyHeld = []; // the waiting room's packets, for the end of this turn
  let scheduled = false;

  // Every publication of the adapter's lets what is held go first.
  const publish = pub.publish.bind(pub);
  const report = (error) => log.error(`relay: ${error?.message ?? error}`);
  pub.publish = (...args) => {
    beforePublish();
    flush();
    return publish(...args);
  };

  function flush() {
    if (held.size === 0 && lobbyHeld.length === 0) return;
    beforePublish();
    for (const [to, messages] of held) {
      for (let at = 0; at < messages.length; at += MESSAGES_PER_PUBLICATION) {
        publish(channelOf(to), `[${messages.slice(at, at + MESSAGES_PER_PUBLICATION).join(',')}]`).catch(report);
      }
    }
    held.clear();
    for (let at = 0; at < lobbyHeld.length; at += MESSAGES_PER_PUBLICATION) {
      publish(lobbyChannel, JSON.stringify([proc, lobbyHeld.slice(at, at + MESSAGES_PER_PUBLICATION)])).catch(report);
    }
    lobbyHeld = [];
  }

  function flushAtTurnEnd() {
    if (scheduled) return;
    scheduled = true;
    setImmediate(() => {
      scheduled = false;
      flush();
    });
  }

  function hold(to, sids, event, payload) {
    if (lobbyHeld.length > 0) flush();
    let messages = held.get(to);
    if (!messages) held.set(to, (messages = []));
    messages.push(JSON.stringify([sids, event, payload]));
    flushAtTurnEnd();
  }

  return {
    // sids: sockets on other processes.
    send(sids, event, payload) {
      let unknown = null;
      let byProc = null;
      for (const sid of sids) {
        const to = procOf(sid);
        if (to === null || to === proc) {
          (unknown ??= []).push(sid);
        } else if (sids.length === 1) {
          hold(to, sids, event, payload);
        } else {
          byProc ??= new Map();
          const group = byProc.get(to);
          if (group) group.push(sid);
          else byProc.set(to, [sid]);
        }
      }
      if (byProc) for (const [to, group] of byProc) hold(to, group, event, payload);
      if (unknown) viaAdapter(unknown, event, payload);
    },
    // packet: a socket.io packet (lobbyFeed.js's encodeEvent).
    sendToLobby(packet) {
      if (held.size > 0) flush();
      lobbyHeld.push(packet);
      flushAtTurnEnd();
    },
    flush,
    // sub: the client a socket.io server's adapter reads on; deliverHere(sid, event, payload) for
    // that server's sockets; lobbyFeed: that server's waiting room (lobbyFeed.js).
    async listen(sub, deliverHere, lobbyFeed) {
      await sub.subscribe(lobbyChannel, (text) => {
        let from;
        let packets;
        try {
          [from, packets] = JSON.parse(text);
        } catch (error) {
          report(error);
          return;
        }
        if (from === proc || !Array.isArray(packets)) return;
        for (const packet of packets) if (typeof packet === 'string') lobbyFeed.add(packet);
      });
      await sub.subscribe(channelOf(proc), (text) => {
        let messages;
        try {
          messages = JSON.parse(text);
        } catch (error) {
          report(error);
          return;
        }
        for (const [sids, event, payload] of messages) for (const sid of sids) deliverHere(sid, event, payload);
      });
    },
  };
}

// What the waiting room hears, written to each of its connections at most once every few
// milliseconds, in one write with everything since.
//
// Everybody in the room hears every entry, departure and chat line, so a busy room of N clients
// is N writes per line, and a write to a socket is most of what a delivery costs (a system call,
// and on loopback the receiver's side of TCP as well). socket.io would also take every message
// through engine.io and ws once per socket. Here a message is encoded once, as a socket.io packet
// in its websocket frame, and added to the room's feed; the feed goes out when the turn ends, and
// when it went out less than spacingMs ago, once that much time has passed. A quiet room hears
// each message at once; a busy one gets a write every spacingMs with all the frames since, the
// same bytes for every websocket connection, written straight to its TCP socket.
//
// Order to a connection is kept. Whatever else is about to be sent to a member (a reply, a
// match's start, a ping) first takes the frames it has not had yet ("packetCreate", which
// engine.io announces for every packet just before it queues it), and so does a member leaving
// the room, before what follows its leaving. A frame goes straight to the TCP socket only when
// engine.io has nothing queued for that connection (what it has handed to ws is written
// already); otherwise, and for a connection that is not a websocket (long polling), the packets
// go through engine.io as any message does. A member joining hears what is added from then on.
// The members are the socket.io room's, followed through its adapter's join and leave events, so
// that a socket that another process puts into the room (socketsJoin) is one too.

import { tcpSocketOf } from './writeBatching.js';

// A busy waiting room's connections get a write this often at most: a message waits this long at
// the most, which nobody notices in a chat, and in a room of a few thousand, where a line comes
// every few milliseconds, each write carries a dozen. The writes are what a busy room costs.
export const LOBBY_SPACING_MS = 40;

const EVENT_PACKET = 2; // socket.io's packet type for an event
const MESSAGE_PREFIX = '4'; // engine.io's packet type for a message
const WS_OPEN = 1; // a websocket's readyState while it is open

// A server's websocket text frame (unmasked, not fragmented) holding `text`.
export function websocketTextFrame(text) {
  const body = Buffer.from(text, 'utf8');
  const length = body.length;
  let header;
  if (length < 126) {
    header = Buffer.from([0x81, length]);
  } else if (length < 0x10000) {
    header = Buffer.from([0x81, 126, length >> 8, length & 0xff]);
  } else {
    header = Buffer.alloc(10);
    header[0] = 0x81;
    header[1] = 127;
    header.writeBigUInt64BE(BigInt(length), 2);
  }
  return Buffer.concat([header, body]);
}

// The socket.io packet of an event, as socket.io's encoder writes it. The waiting room's
// messages are texts and plain objects: a binary attachment would make it several packets.
export function encodeEvent(io, event, payload) {
  const encoded = io.encoder.encode({ type: EVENT_PACKET, data: [event, payload], nsp: '/' });
  if (encoded.length !== 1 || typeof encoded[0] !== 'string') throw new TypeError(`${event} is not a text packet`);
  return encoded[0];
}

// → { add(packet), flushAll(), members } for the socket.io room `room` of one server.
// packet: a socket.io packet of encodeEvent's. beforeWrite runs before anything goes out.
export function createLobbyFeed(io, { room, spacingMs = LOBBY_SPACING_MS, beforeWrite = () => {} }) {
  const nsp = io.of('/');
  // A frame may go to a TCP socket as it is only when engine.io would have written the same
  // bytes: with compression on, ws would have compressed them.
  const direct = !io.engine.opts.perMessageDeflate;
  let base = 0; // the sequence number of packets[0]
  let packets = []; // what has been added since the feed last went out to everybody
  let frames = []; // their websocket frames
  let framesAsOne = null; // the frames as one buffer, and where each starts; made when first needed
  const seen = new Map(); // member sid -> the sequence number of the first packet it has not had
  const catchUps = new Map(); // member sid -> { conn, listener }: its packetCreate listener
  let lastSweepAt = -Infinity;
  let timer = null;
  let immediate = null;
  let writing = false; // packets this feed hands to engine.io are not members' other messages

  const head = () => base + packets.length;

  function joinedFrames() {
    if (framesAsOne === null) {
      const starts = [];
      let at = 0;
      for (const frame of frames) {
        starts.push(at);
        at += frame.length;
      }
      framesAsOne = { buffer: frames.length === 1 ? frames[0] : Buffer.concat(frames, at), starts };
    }
    return framesAsOne;
  }

  // The TCP socket to write a connection's frames to, when nothing is queued before them.
  function directSocketOf(conn) {
    if (!direct || conn.writeBuffer.length > 0 || conn.transport?.socket?.readyState !== WS_OPEN) return null;
    const tcp = tcpSocketOf(conn);
    return tcp && !tcp.destroyed ? tcp : null;
  }

  // What `sid` has not had yet goes to it now.
  function catchUp(sid) {
    const from = seen.get(sid);
    if (from === undefined || from >= head()) return;
    seen.set(sid, head());
    const conn = catchUps.get(sid)?.conn;
    if (!conn || conn.readyState !== 'open') return;
    const tcp = directSocketOf(conn);
    if (tcp) {
      const { buffer, starts } = joinedFrames();
      tcp.write(from === base ? buffer : buffer.subarray(starts[from - base]));
      return;
    }
    writing = true;
    try {
      for (let at = from - base; at < packets.length; at++) conn.write(packets[at]);
    } finally {
      writing = false;
    }
  }

  function sweep() {
    timer = null;
    immediate = null;
    if (packets.length === 0) return;
    lastSweepAt = performance.now();
    beforeWrite();
    for (const sid of seen.keys()) catchUp(sid);
    base = head();
    packets = [];
    frames = [];
    framesAsOne = null;
  }

  function schedule() {
    if (timer !== null || immediate !== null) return;
    const wait = lastSweepAt + spacingMs - performance.now();
    if (wait > 0) timer = setTimeout(sweep, wait);
    else immediate = setImmediate(sweep);
  }

  nsp.adapter.on('join-room', (name, sid) => {
    if (name !== room || seen.has(sid)) return;
    seen.set(sid, head());
    const conn = nsp.sockets.get(sid)?.conn;
    if (!conn) return;
    const listener = () => {
      if (!writing) catchUp(sid);
    };
    catchUps.set(sid, { conn, listener });
    conn.on('packetCreate', listener);
  });

  nsp.adapter.on('leave-room', (name, sid) => {
    if (name !== room) return;
    catchUp(sid);
    seen.delete(sid);
    const member = catchUps.get(sid);
    if (member) {
      catchUps.delete(sid);
      member.conn.off('packetCreate', member.listener);
    }
  });

  return {
    add(packet) {
      if (seen.size === 0) return;
      packets.push(packet);
      frames.push(websocketTextFrame(MESSAGE_PREFIX + packet));
      framesAsOne = null;
      schedule();
    },
    // Everything added goes out now (a server about to close).
    flushAll() {
      clearTimeout(timer);
      clearImmediate(immediate);
      sweep();
    },
    get members() {
      return seen.size;
    },
  };
}

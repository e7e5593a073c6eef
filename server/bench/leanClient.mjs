// A socket.io client for the load generators that does only what they need, on a TCP socket of
// its own: the websocket upgrade and framing (RFC 6455), Engine.IO 4 on it (the open packet, ping
// and pong, close) and Socket.IO 5 on the main namespace (connect with its auth, events both ways,
// disconnect). No reconnection, no polling, no acknowledgements, no binary payloads, no stream
// layers between the socket and the frames: what a general client does beyond that is work the
// generator pays for on every event, and the server never sees it. What the server receives is
// what any websocket client sends: the same frames and packets, masked as a client's must be.
//
// It has the part of the official client's socket that loadGenerator.mjs uses: emit(name, payload),
// onAny(handler), disconnect() and `connected`; onClose is called when the server closes it.
import crypto from 'node:crypto';
import net from 'node:net';

// Engine.IO packet types, the first character of a frame.
const EIO_OPEN = '0';
const EIO_CLOSE = '1';
const EIO_PING = '2';
const EIO_PONG = '3';
const EIO_MESSAGE = '4';
// Socket.IO packet types, the character after EIO_MESSAGE.
const SIO_CONNECT = '0';
const SIO_DISCONNECT = '1';
const SIO_EVENT = '2';
const SIO_CONNECT_ERROR = '4';
// Websocket opcodes.
const OP_CONTINUATION = 0x0;
const OP_TEXT = 0x1;
const OP_CLOSE = 0x8;
const OP_PING = 0x9;
const OP_PONG = 0xa;
const WEBSOCKET_GUID = '258EAFA5-E914-47DA-95CA-C5AB0DC85B11';
const MAX_HEADER_BYTES = 16384;

// A client frame: FIN, the opcode, the mask bit and the length, then the masking key and the
// payload masked with it. The key is all zeroes, which leaves the payload as it is: masking is
// there against proxies that a browser's script could fool, which a load generator on loopback
// has none of, and the server unmasks whatever the key is.
function clientFrame(opcode, payload) {
  const length = payload.length;
  const headerLength = length < 126 ? 2 : length < 65536 ? 4 : 10;
  const frame = Buffer.allocUnsafe(headerLength + 4 + length);
  frame[0] = 0x80 | opcode;
  if (length < 126) {
    frame[1] = 0x80 | length;
  } else if (length < 65536) {
    frame[1] = 0x80 | 126;
    frame.writeUInt16BE(length, 2);
  } else {
    frame[1] = 0x80 | 127;
    frame.writeBigUInt64BE(BigInt(length), 2);
  }
  frame.writeUInt32BE(0, headerLength);
  payload.copy(frame, headerLength + 4);
  return frame;
}

export class LeanSocket {
  constructor(tcp) {
    this.tcp = tcp;
    this.connected = false;
    this.anyHandler = null;
    this.onClose = null;
    this.onPacket = null; // the handshake's, until it ends
    this.pending = null; // bytes of a frame not whole yet
    this.fragments = null; // the text so far of a message sent in several frames
  }

  send(text) {
    if (this.tcp.writable) this.tcp.write(clientFrame(OP_TEXT, Buffer.from(text, 'utf8')));
  }

  emit(name, payload) {
    if (this.connected) this.send(`${EIO_MESSAGE}${SIO_EVENT}${JSON.stringify([name, payload])}`);
  }

  onAny(handler) {
    this.anyHandler = handler;
  }

  disconnect() {
    if (this.connected) {
      this.send(`${EIO_MESSAGE}${SIO_DISCONNECT}`);
      this.tcp.write(clientFrame(OP_CLOSE, Buffer.from([0x03, 0xe8])));
    }
    this.connected = false;
    this.tcp.end();
  }

  // The frames in the bytes read, one message at a time; a frame cut short waits for the rest.
  read(chunk) {
    let bytes = this.pending ? Buffer.concat([this.pending, chunk]) : chunk;
    this.pending = null;
    let at = 0;
    while (bytes.length - at >= 2) {
      const opcode = bytes[at] & 0x0f;
      const fin = (bytes[at] & 0x80) !== 0;
      let length = bytes[at + 1] & 0x7f;
      let start = at + 2;
      if (length === 126) {
        if (bytes.length - at < 4) break;
        length = bytes.readUInt16BE(at + 2);
        start = at + 4;
      } else if (length === 127) {
        if (bytes.length - at < 10) break;
        length = Number(bytes.readBigUInt64BE(at + 2));
        start = at + 10;
      }
      if (bytes.length < start + length) break;
      this.frame(opcode, fin, bytes, start, start + length);
      at = start + length;
    }
    if (at < bytes.length) this.pending = bytes.subarray(at);
  }

  frame(opcode, fin, bytes, start, end) {
    if (opcode === OP_TEXT || opcode === OP_CONTINUATION) {
      const text = bytes.toString('utf8', start, end);
      if (!fin) {
        this.fragments = (this.fragments ?? '') + text;
        return;
      }
      const whole = this.fragments === null ? text : this.fragments + text;
      this.fragments = null;
      this.packet(whole);
    } else if (opcode === OP_PING) {
      if (this.tcp.writable) this.tcp.write(clientFrame(OP_PONG, bytes.subarray(start, end)));
    } else if (opcode === OP_CLOSE) {
      this.connected = false;
      this.tcp.end();
    }
  }

  packet(text) {
    if (text[0] === EIO_MESSAGE && text[1] === SIO_EVENT && this.connected) {
      this.event(text);
    } else if (text[0] === EIO_PING) {
      this.send(EIO_PONG);
    } else if (this.onPacket) {
      this.onPacket(text);
    } else if (text === `${EIO_MESSAGE}${SIO_DISCONNECT}` || text[0] === EIO_CLOSE) {
      this.connected = false;
      this.tcp.end();
    }
  }

  // An event: "42" then the JSON array [name, ...arguments].
  event(text) {
    if (!this.anyHandler) return;
    let args;
    try {
      args = JSON.parse(text.slice(2));
    } catch {
      return;
    }
    if (Array.isArray(args) && typeof args[0] === 'string') this.anyHandler(...args);
  }
}

/**
 * Connects to the socket.io server at `url` (http://host:port) over a websocket and joins the
 * main namespace. → a LeanSocket once the server has accepted it; fails when the connection or
 * the upgrade fails, when it closes first, when the server refuses it, or after timeoutMs, saying
 * how far it got.
 * auth: the object the server's handshake sees as `socket.handshake.auth`, or null.
 */
export function connectLean(url, { localAddress, timeoutMs = 30000, auth = null } = {}) {
  const address = new URL(url);
  const key = crypto.randomBytes(16).toString('base64');
  const tcp = net.connect({ host: address.hostname, port: Number(address.port), localAddress, noDelay: true });
  const socket = new LeanSocket(tcp);
  let stage = 'tcp connect';
  return new Promise((resolve, reject) => {
    let settled = false;
    const fail = (why) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      tcp.destroy();
      reject(new Error(`connect to ${url}: ${why} (${stage})`));
    };
    const timer = setTimeout(() => fail(`not connected after ${timeoutMs / 1000} s`), timeoutMs);
    tcp.on('error', (error) => fail(error.message));
    tcp.on('close', () => {
      socket.connected = false;
      if (stage === 'connected') socket.onClose?.();
      else fail('closed before the handshake ended');
    });
    tcp.on('connect', () => {
      stage = 'websocket upgrade';
      tcp.write(
        `GET /socket.io/?EIO=4&transport=websocket HTTP/1.1\r\nHost: ${address.host}\r\n` +
          `Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: ${key}\r\nSec-WebSocket-Version: 13\r\n\r\n`,
      );
    });
    // The upgrade's response, then frames.
    let head = Buffer.alloc(0);
    const onHead = (chunk) => {
      head = Buffer.concat([head, chunk]);
      const end = head.indexOf('\r\n\r\n');
      if (end < 0) {
        if (head.length > MAX_HEADER_BYTES) fail('an upgrade response without an end');
        return;
      }
      const response = head.toString('latin1', 0, end);
      const accept = crypto.createHash('sha1').update(key + WEBSOCKET_GUID).digest('base64');
      if (!/^HTTP\/1\.1 101 /.test(response)) return fail(`refused: ${response.split('\r\n')[0]}`);
      if (!new RegExp(`^sec-websocket-accept: *${accept.replace(/[+/=]/g, '\\$&')} *$`, 'im').test(response)) {
        return fail('an upgrade response with the wrong Sec-WebSocket-Accept');
      }
      tcp.off('data', onHead);
      tcp.on('data', (bytes) => socket.read(bytes));
      stage = 'engine.io open packet';
      if (head.length > end + 4) socket.read(head.subarray(end + 4));
    };
    tcp.on('data', onHead);
    socket.onPacket = (text) => {
      if (text[0] === EIO_OPEN && stage === 'engine.io open packet') {
        stage = 'socket.io connect';
        socket.send(auth ? `${EIO_MESSAGE}${SIO_CONNECT}${JSON.stringify(auth)}` : `${EIO_MESSAGE}${SIO_CONNECT}`);
      } else if (text.startsWith(`${EIO_MESSAGE}${SIO_CONNECT}`) && stage === 'socket.io connect') {
        stage = 'connected';
        settled = true;
        clearTimeout(timer);
        socket.onPacket = null;
        socket.connected = true;
        resolve(socket);
      } else if (text.startsWith(`${EIO_MESSAGE}${SIO_CONNECT_ERROR}`)) {
        fail(`refused: ${text.slice(2)}`);
      } else if (text[0] === EIO_CLOSE || text === `${EIO_MESSAGE}${SIO_DISCONNECT}`) {
        fail('closed by the server');
      }
    };
  });
}

// The primary's side of handing connections to the realtime workers (cluster.js): it reads a
// connection's first request, picks a worker (the one that holds the request's engine.io session
// when it names one, so that a polling client's requests all reach the same worker; otherwise the
// next in turn) and sends it the socket with that request. The worker's side is setupWorker from
// @socket.io/sticky, whose messages this speaks:
//   to a worker    { type: 'sticky:connection', data, connectionId } with the socket, and
//                  { type: 'sticky:http-chunk', data, connectionId } for the rest of a request
//                  body that the primary forwards
//   from a worker  { type: 'sticky:connection' | 'sticky:disconnection', data: session id }
//
// A socket handed on stops being read here first. Sending a socket's handle to another process
// leaves the handle open and reading in this one until the send has completed, and whatever it
// reads meanwhile is dropped: a websocket client that has already had the worker's handshake and
// sent its socket.io connect would lose that packet, and wait until it gave up.
import cluster from 'node:cluster';
import crypto from 'node:crypto';

const SESSION_ID = /[?&]sid=([\w-]{20})/;
const UNAVAILABLE = 'HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: 0\r\n\r\n';

export function handConnectionsToWorkers(httpServer) {
  const workerOfSession = new Map(); // engine.io session id -> worker id
  let turn = 0;

  const pick = (request) => {
    const session = SESSION_ID.exec(request)?.[1];
    const holder = session ? cluster.workers[workerOfSession.get(session)] : undefined;
    if (holder?.isConnected()) return holder;
    const live = Object.values(cluster.workers).filter((w) => w.isConnected());
    if (live.length === 0) return null;
    turn = (turn + 1) % live.length;
    return live[turn];
  };

  httpServer.on('connection', (socket) => {
    let forwardTo = null; // the worker that gets the rest of a request body, and its id for it
    let connectionId = null;
    const failed = (error) => {
      if (error) socket.destroy();
    };
    socket.on('data', (chunk) => {
      const data = chunk.toString();
      if (forwardTo) {
        forwardTo.send({ type: 'sticky:http-chunk', data, connectionId }, failed);
        return;
      }
      const worker = pick(data);
      if (!worker) {
        socket.end(UNAVAILABLE);
        return;
      }
      const head = data.slice(0, data.indexOf('\r\n\r\n')).toLowerCase();
      // A request with a body may come in several chunks: this process keeps the socket open and
      // forwards the rest. Any other is the worker's from here on, the socket with it.
      const withBody = head.includes('content-length:') || head.includes('transfer-encoding:');
      if (withBody) {
        forwardTo = worker;
        connectionId = crypto.randomBytes(8).toString('hex');
      } else {
        socket.pause();
        socket._handle?.readStop();
      }
      worker.send({ type: 'sticky:connection', data, connectionId }, socket, { keepOpen: withBody }, failed);
    });
  });

  // The requests this process's http server parses, of sockets it forwards: their bodies are
  // consumed so that the parser sees each request end.
  httpServer.on('request', (req) => req.resume());

  cluster.on('message', (worker, message) => {
    if (message?.type === 'sticky:connection') workerOfSession.set(message.data, worker.id);
    else if (message?.type === 'sticky:disconnection') workerOfSession.delete(message.data);
  });
  cluster.on('exit', (worker) => {
    for (const [session, id] of workerOfSession) if (id === worker.id) workerOfSession.delete(session);
  });
}

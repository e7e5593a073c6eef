// The game server's HTTP front: POST form bodies to the .jsp paths, GET for the
// promotion pictures, a JSON 404 for everything else.
import http from 'node:http';
import { parseForm } from '../form.js';
import { Result } from '../results.js';
import { Refusal, sendJson, sendPng } from './reply.js';

// The client's bodies stay under 1 KiB; anything far larger is not ours.
export const MAX_BODY_BYTES = 64 * 1024;

// A body over the limit is read to its end and dropped, so the refusal reaches
// a client that is still sending instead of a reset connection.
function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size <= MAX_BODY_BYTES) chunks.push(chunk);
    });
    req.on('end', () => {
      if (size > MAX_BODY_BYTES) reject(new Refusal(Result.TOO_LARGE, `body larger than ${MAX_BODY_BYTES} bytes`));
      else resolve(Buffer.concat(chunks));
    });
    req.on('error', reject);
  });
}

function pathOf(url) {
  const query = url.indexOf('?');
  return (query < 0 ? url : url.slice(0, query)).replace(/^\/+/, '');
}

/**
 * routes: Map of path (without the leading "/") to handler(fields) → reply object.
 * pictures: { get(name) → PNG bytes or null }.
 */
export function createGameServer({ routes, pictures, log }) {
  async function handle(req, res) {
    const path = pathOf(req.url ?? '/');
    if (path.startsWith('images/')) {
      const png = req.method === 'GET' ? pictures.get(path.slice('images/'.length)) : null;
      if (png) return sendPng(res, png);
      return sendJson(res, 404, { result: Result.NOT_FOUND, message: 'no such picture' });
    }
    const handler = routes.get(path);
    if (!handler) return sendJson(res, 404, { result: Result.NOT_FOUND, message: 'no such endpoint' });
    if (req.method !== 'POST') {
      res.setHeader('Allow', 'POST');
      return sendJson(res, 405, { result: Result.METHOD_NOT_ALLOWED, message: 'use POST' });
    }
    try {
      const form = parseForm(await readBody(req));
      if (!form.ok) throw new Refusal(Result.BAD_REQUEST, form.error);
      sendJson(res, 200, await handler(form.fields));
    } catch (err) {
      if (!(err instanceof Refusal)) throw err;
      if (err.result === Result.TOO_LARGE) {
        return sendJson(res, 413, { result: err.result, message: err.message });
      }
      // Refusals travel as HTTP 200 so that the client reads their result code.
      sendJson(res, 200, { result: err.result, message: err.message, ...err.extra });
    }
  }

  return http.createServer((req, res) => {
    handle(req, res).catch((err) => {
      log.error(`game server: ${req.method} ${req.url}: ${err.stack ?? err}`);
      if (!res.headersSent) sendJson(res, 500, { result: Result.INTERNAL, message: 'internal error' });
      else res.destroy();
    });
  });
}

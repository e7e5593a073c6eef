// The dev stack's one SQLite database. The schema is created on first open;
// every statement elsewhere uses bound parameters only.
import fs from 'node:fs';
import path from 'node:path';
import Database from 'better-sqlite3';

export const DATABASE_FILE = 'brightleaf.sqlite';

const SCHEMA = `
CREATE TABLE IF NOT EXISTS meta (
  key   TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS members (
  member_id  TEXT PRIMARY KEY,
  nickname   TEXT UNIQUE,
  coin       INTEGER NOT NULL CHECK (coin >= 0),
  score      INTEGER NOT NULL DEFAULT 0,
  cur_stage  INTEGER NOT NULL DEFAULT 1 CHECK (cur_stage >= 1),
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS coin_log (
  id        INTEGER PRIMARY KEY AUTOINCREMENT,
  member_id TEXT NOT NULL REFERENCES members(member_id),
  delta     INTEGER NOT NULL,
  balance   INTEGER NOT NULL,
  reason    TEXT NOT NULL,
  at        TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS questions (
  stage     INTEGER NOT NULL,
  idx       INTEGER NOT NULL,
  topic     TEXT NOT NULL,
  answer    TEXT NOT NULL,
  hint      TEXT NOT NULL,
  clue      TEXT NOT NULL,
  tiles     TEXT NOT NULL,
  PRIMARY KEY (stage, idx)
);
CREATE TABLE IF NOT EXISTS offer_claims (
  member_id    TEXT NOT NULL REFERENCES members(member_id),
  member_table TEXT NOT NULL,
  state        TEXT NOT NULL CHECK (state IN ('checked', 'credited')),
  updated_at   TEXT NOT NULL DEFAULT (datetime('now')),
  PRIMARY KEY (member_id, member_table)
);
CREATE TABLE IF NOT EXISTS store_orders (
  order_id    INTEGER PRIMARY KEY AUTOINCREMENT,
  member_id   TEXT NOT NULL REFERENCES members(member_id),
  product_id  TEXT NOT NULL,
  state       TEXT NOT NULL DEFAULT 'paid' CHECK (state IN ('paid', 'credited')),
  paid_at     TEXT NOT NULL DEFAULT (datetime('now')),
  credited_at TEXT
);
CREATE INDEX IF NOT EXISTS store_orders_open ON store_orders (member_id, product_id, state);
`;

export function openDatabase(dataDir) {
  fs.mkdirSync(dataDir, { recursive: true });
  const db = new Database(path.join(dataDir, DATABASE_FILE));
  db.pragma('journal_mode = WAL');
  db.pragma('foreign_keys = ON');
  db.pragma('busy_timeout = 5000');
  db.exec(SCHEMA);
  return db;
}

// A transaction that writes, for a database that several processes open (the realtime workers
// and the game server): it takes the write lock when it begins, waiting for it as busy_timeout
// allows. A deferred one reads first and asks for the lock at its first write, and when another
// process holds it or has written since that read, it fails at once with SQLITE_BUSY (or
// SQLITE_BUSY_SNAPSHOT) and the change is lost. Called inside another transaction, it is a
// savepoint of that one, as any better-sqlite3 transaction is.
export function writeTransaction(db, fn) {
  return db.transaction(fn).immediate;
}

export function readMeta(db, key) {
  const row = db.prepare('SELECT value FROM meta WHERE key = ?').get(key);
  return row ? row.value : null;
}

export function writeMeta(db, key, value) {
  db.prepare('INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value')
    .run(key, String(value));
}

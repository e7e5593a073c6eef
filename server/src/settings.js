// The server's settings: settings.default.json, with a tester's file laid over
// it key by key (--settings FILE), so that file needs only what it changes.
import fs from 'node:fs';

export const DEFAULT_SETTINGS_FILE = new URL('../settings.default.json', import.meta.url);

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

export function mergeSettings(base, override) {
  const merged = { ...base };
  for (const [key, value] of Object.entries(override)) {
    // "realtime" belongs to the realtime module as a whole; the other objects merge.
    merged[key] = isObject(value) && isObject(base[key]) && key !== 'realtime' ? mergeSettings(base[key], value) : value;
  }
  return merged;
}

function readJson(file) {
  try {
    return JSON.parse(fs.readFileSync(file, 'utf8'));
  } catch (err) {
    throw new Error(`settings: cannot read ${file}: ${err.message}`);
  }
}

const INT_KEYS = {
  info: ['Ad_Full_Show_Num', 'IsUpdateDirect', 'App_Version', 'IsWaitChattingON', 'IsHomeServerON', 'KDOfferwallPrice'],
  start: ['IsShow', 'IsUpdate', 'AppVersion', 'IsMTShow'],
};
const TEXT_KEYS = { info: ['IsMultiChecking', 'MemberTable'], start: ['NoticeText'] };

const isInt32 = (v) => Number.isInteger(v) && v >= -2147483648 && v <= 2147483647;
const isCount = (v) => Number.isInteger(v) && v >= 0 && v <= 2147483647;

/** Refuses settings the client could not read (it takes every number as a 32-bit int). */
export function validateSettings(s) {
  const problems = [];
  const need = (ok, what) => ok || problems.push(what);
  need(typeof s.packageName === 'string' && s.packageName !== '', 'packageName must be a non-empty text');
  need(s.publicUrl === '' || /^https?:\/\/[^\s]+\/$/.test(s.publicUrl ?? ''), 'publicUrl must be empty (the server\'s own address) or an http URL ending in "/"');
  need(isCount(s.startingCoins), 'startingCoins must be a whole number >= 0');
  for (const key of ['hint', 'answer', 'nicknameChange']) need(isCount(s.prices?.[key]), `prices.${key} must be a whole number >= 0`);
  need(isCount(s.offerCreditMax) && s.offerCreditMax > 0, 'offerCreditMax must be a whole number > 0');
  need(isObject(s.coinPacks), 'coinPacks must be an object of product id to coins');
  for (const [id, coins] of Object.entries(s.coinPacks ?? {})) need(isCount(coins) && coins > 0, `coinPacks.${id} must be a whole number > 0`);
  need(isObject(s.store) && typeof s.store.ordersRequired === 'boolean', 'store.ordersRequired must be true or false');
  for (const section of ['info', 'start']) {
    need(isObject(s[section]), `${section} must be an object`);
    for (const key of INT_KEYS[section]) need(isInt32(s[section]?.[key]), `${section}.${key} must be a 32-bit integer`);
    for (const key of TEXT_KEYS[section]) need(typeof s[section]?.[key] === 'string', `${section}.${key} must be a text`);
  }
  need(s.realtime === undefined || isObject(s.realtime), 'realtime must be an object');
  need(s.redisUrl === undefined || s.redisUrl === '' || /^rediss?:\/\/\S+$/.test(s.redisUrl), 'redisUrl must be empty or a redis:// URL');
  if (problems.length) throw new Error(`settings: ${problems.join('; ')}`);
  return s;
}

export function loadSettings(file) {
  const defaults = readJson(DEFAULT_SETTINGS_FILE);
  const settings = file ? mergeSettings(defaults, readJson(file)) : defaults;
  return validateSettings(settings);
}

// The command line of the dev stack.

const PORT_OPTIONS = { '--http-port': 'httpPort', '--realtime-a-port': 'realtimeAPort', '--realtime-b-port': 'realtimeBPort' };
const TEXT_OPTIONS = { '--host': 'host', '--data-dir': 'dataDir', '--settings': 'settingsFile', '--redis-url': 'redisUrl' };
const COUNT_OPTIONS = { '--realtime-workers': 'realtimeWorkers' };
const MAX_WORKERS = 64;
const FLAG_OPTIONS = { '--stop-on-stdin-close': 'stopOnStdinClose' };

export const USAGE =
  'usage: node src/index.js [--host H] [--http-port N] [--realtime-a-port N] [--realtime-b-port N] [--data-dir DIR] [--settings FILE] [--redis-url URL] [--realtime-workers N] [--stop-on-stdin-close]';

const optionOf = (table, name) => (Object.hasOwn(table, name) ? table[name] : null);

/** → { ok: true, options } or { ok: false, error } */
export function parseArguments(argv, defaults) {
  const options = { ...defaults };
  for (let i = 0; i < argv.length; i++) {
    const flag = argv[i];
    const [name, inline] = flag.includes('=') ? [flag.slice(0, flag.indexOf('=')), flag.slice(flag.indexOf('=') + 1)] : [flag, undefined];
    const flagKey = optionOf(FLAG_OPTIONS, name);
    if (flagKey) {
      if (inline !== undefined) return { ok: false, error: `${name} takes no value` };
      options[flagKey] = true;
      continue;
    }
    const key = optionOf(PORT_OPTIONS, name) ?? optionOf(TEXT_OPTIONS, name) ?? optionOf(COUNT_OPTIONS, name);
    if (!key) return { ok: false, error: `unknown option ${flag}` };
    const value = inline ?? argv[++i];
    if (value === undefined || value === '') return { ok: false, error: `${name} needs a value` };
    if (optionOf(PORT_OPTIONS, name)) {
      if (!/^[0-9]{1,5}$/.test(value) || Number(value) > 65535) return { ok: false, error: `${name}: "${value}" is not a port` };
      options[key] = Number(value);
    } else if (optionOf(COUNT_OPTIONS, name)) {
      if (!/^[0-9]{1,2}$/.test(value) || Number(value) > MAX_WORKERS) return { ok: false, error: `${name}: "${value}" is not a count from 0 to ${MAX_WORKERS}` };
      options[key] = Number(value);
    } else {
      options[key] = value;
    }
  }
  if (options.redisUrl !== undefined && !/^rediss?:\/\/\S+$/.test(options.redisUrl)) {
    return { ok: false, error: `--redis-url: "${options.redisUrl}" is not a redis:// or rediss:// URL` };
  }
  return { ok: true, options };
}

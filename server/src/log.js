// Logs go to standard error; standard output carries only the "listening" line.

export function createLog(prefix = '', { quiet = false } = {}) {
  const write = (level) => (...parts) => {
    if (quiet && level !== 'error') return;
    process.stderr.write(`${new Date().toISOString()} ${level}${prefix ? ` [${prefix}]` : ''} ${parts.join(' ')}\n`);
  };
  const log = write('info');
  log.info = log;
  log.warn = write('warn');
  log.error = write('error');
  log.child = (name) => createLog(prefix ? `${prefix}/${name}` : name, { quiet });
  return log;
}

// The server's modules import one another in one direction: a circle makes the order in which
// they are evaluated decide whether a binding is there yet.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const SRC = fileURLToPath(new URL('../src', import.meta.url));

function modulesUnder(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return modulesUnder(full);
    return entry.name.endsWith('.js') ? [full] : [];
  });
}

function localImports(file) {
  const text = fs.readFileSync(file, 'utf8');
  const found = [...text.matchAll(/^\s*(?:import|export)\b[^'"]*?from\s+['"](\.{1,2}\/[^'"]+)['"]/gm)];
  return found.map((m) => path.resolve(path.dirname(file), m[1]));
}

// → the first circle found, as a list of files, or null.
function findCircle(graph) {
  const done = new Set();
  const onPath = [];
  const visit = (file) => {
    if (onPath.includes(file)) return [...onPath.slice(onPath.indexOf(file)), file];
    if (done.has(file)) return null;
    onPath.push(file);
    for (const next of graph.get(file) ?? []) {
      const circle = visit(next);
      if (circle) return circle;
    }
    onPath.pop();
    done.add(file);
    return null;
  };
  for (const file of graph.keys()) {
    const circle = visit(file);
    if (circle) return circle;
  }
  return null;
}

test('no module of the server imports itself through others', () => {
  const graph = new Map(modulesUnder(SRC).map((file) => [file, localImports(file)]));
  assert.ok(graph.size > 20 && [...graph.values()].some((deps) => deps.length > 0), 'the imports were read');
  for (const deps of graph.values()) for (const dep of deps) assert.ok(graph.has(dep), `${dep} exists`);
  const circle = findCircle(graph);
  assert.equal(circle, null, `an import circle: ${circle?.map((f) => path.relative(SRC, f)).join(' → ')}`);
});

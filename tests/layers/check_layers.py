#!/usr/bin/env python3
"""Fails on an include that crosses the layers of the tree.

The rules (CONTRIBUTING.md):
  engine/<module>  includes its own module and the engine modules it links
                   (directly or through another module); nothing of the game,
                   the platform or the tests;
  Classes/         includes the game and the engine; not the platform;
  platform/        includes the platform, the game and the engine;
and nothing outside tests/ includes the tests' support code.

Usage: check_layers.py ROOT --modules engine_modules.txt [--tree DIR]
ROOT is the top of the source tree; DIR (default ROOT) the tree checked,
laid out like it. Prints one line per offending include and exits 1 if any.
"""

import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.inl')
LAYERS = ('engine', 'Classes', 'platform')


def read_module_graph(path):
    graph = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            if ':' not in line:
                continue
            name, uses = line.split(':', 1)
            graph[name.strip()] = uses.split()
    return graph


def reachable(graph, module):
    seen, todo = {module}, [module]
    while todo:
        for used in graph.get(todo.pop(), []):
            if used not in seen:
                seen.add(used)
                todo.append(used)
    return seen


def resolve(tree, including, name):
    """The included file as a path from the top of the tree, or None for a
    header from outside the tree (the system, a library)."""
    local = os.path.normpath(os.path.join(os.path.dirname(including), name))
    if os.path.isfile(os.path.join(tree, local)) and not local.startswith('..'):
        return local
    first = name.split('/', 1)[0]
    if first in LAYERS:
        return os.path.normpath(name)
    if first == 'support':
        return os.path.join('tests', name)
    if os.path.isdir(os.path.join(tree, 'Classes', first)):
        return os.path.join('Classes', name)
    return None


def engine_module(path):
    parts = path.split(os.sep)
    return parts[1] if len(parts) > 2 and parts[0] == 'engine' else None


def offence(graph, source, target):
    """Why `source` may not include `target`, or None when it may."""
    layer, to = source.split(os.sep, 1)[0], target.split(os.sep, 1)[0]
    if to == 'tests' and layer != 'tests':
        return 'the tests\' support code is for the tests only'
    if layer == 'engine':
        if to != 'engine':
            return 'the engine knows nothing of the game or the platform'
        module, used = engine_module(source), engine_module(target)
        if module in graph and used not in reachable(graph, module):
            return 'engine/%s does not link engine/%s' % (module, used)
    if layer == 'Classes' and to == 'platform':
        return 'the game reaches the platform only through its bridge interface'
    return None


def sources(tree):
    for layer in LAYERS:
        for folder, _, files in os.walk(os.path.join(tree, layer)):
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), tree)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('root')
    parser.add_argument('--modules', required=True)
    parser.add_argument('--tree')
    args = parser.parse_args()
    tree = args.tree or args.root
    graph = read_module_graph(args.modules)

    found = 0
    for source in sorted(sources(tree)):
        with open(os.path.join(tree, source), encoding='utf-8', errors='replace') as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(tree, source, match.group(2))
                if target is None:
                    continue
                reason = offence(graph, source, target)
                if reason:
                    print('%s:%d includes %s: %s' % (source, number, match.group(2), reason))
                    found += 1
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env bash
# Runs every benchmark the optimised build produced, one after another.
set -euo pipefail
build=${1:-build/release}
found=0
for b in "$build"/bench/*; do
    [[ -x "$b" && -f "$b" ]] || continue
    found=1
    echo "== $(basename "$b")"
    "$b" --benchmark_counters_tabular=true
done
((found)) || echo "bench: no benchmarks built"

# The idle window's CPU cost, when a virtual X display can be made here.
if [[ -x tests/platform/desktop/measure_idle_cpu.sh ]]; then
    echo "== idle window"
    bash tests/platform/desktop/measure_idle_cpu.sh "$build" 5 || echo "bench: the idle-window measurement failed"
fi

# The realtime server under load, one process and four on a Redis of their own: the most clients
# in the waiting room and in races at a p99 of 100 ms, and its CPU per delivered event. Bounded
# (about two and a half minutes a configuration) and on loopback only.
if command -v node >/dev/null && [[ -d server/node_modules/socket.io-client ]]; then
    echo "== realtime server under load"
    node server/bench/realtimeLoad.mjs || echo "bench: the realtime load test failed"
fi

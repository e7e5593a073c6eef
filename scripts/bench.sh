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

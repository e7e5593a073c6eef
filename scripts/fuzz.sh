#!/usr/bin/env bash
# Runs the libFuzzer targets of tests/fuzz built in BUILD (the fuzz preset).
#   scripts/fuzz.sh BUILD run SECONDS   each target for SECONDS, new inputs kept
#                                       in BUILD/fuzz-corpus; fails on any crash,
#                                       leak or sanitizer report
#   scripts/fuzz.sh BUILD replay        each target over its seed corpus once
set -euo pipefail

cd "$(dirname "$0")/.."
build=$1
mode=$2
seeds=tests/fuzz/corpus
targets=$(cd "$seeds" && ls -d fuzz_* | sort)

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=0
case "$mode" in
replay)
    for target in $targets; do
        if ! "$build/fuzz/$target" -runs=0 "$seeds/$target" >"$build/fuzz/$target.replay.log" 2>&1; then
            echo "fuzz: $target failed on its corpus (see $build/fuzz/$target.replay.log)"
            failed=1
        fi
    done
    [[ $failed == 0 ]] && echo "fuzz: every target ran its corpus cleanly ($(echo $targets | wc -w) targets)"
    ;;
run)
    seconds=${3:-60}
    mkdir -p "$build/fuzz-artifacts"
    printf '%-24s %12s %10s %s\n' target executions "exec/s" result
    for target in $targets; do
        corpus="$build/fuzz-corpus/$target"
        mkdir -p "$corpus"
        log="$build/fuzz/$target.run.log"
        result=ok
        if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
            -artifact_prefix="$build/fuzz-artifacts/$target-" "$corpus" "$seeds/$target" >"$log" 2>&1; then
            result="FAILED (see $log)"
            failed=1
        fi
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
        printf '%-24s %12s %10s %s\n' "$target" "${runs:-?}" "${speed:-?}" "$result"
    done
    ;;
*)
    echo "usage: $0 BUILD run SECONDS | $0 BUILD replay" >&2
    exit 2
    ;;
esac
exit $failed

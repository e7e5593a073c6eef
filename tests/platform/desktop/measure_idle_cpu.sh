#!/usr/bin/env bash
# What the idle window costs: the CPU seconds the game uses per wall-clock
# second while it shows a screen on which nothing moves, in a window on a
# virtual X display. A measurement, not a test: it prints the figures.
#
#   tests/platform/desktop/measure_idle_cpu.sh [BUILD_DIR] [SECONDS]
set -euo pipefail

build=${1:-build/release}
seconds=${2:-10}
game="$build/platform/brightleaf"
for tool in Xvfb; do
    command -v "$tool" >/dev/null || { echo "measure: $tool is not installed" >&2; exit 0; }
done
[[ -x "$game" ]] || { echo "measure: $game was not built" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
    [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display number and writes it to the pipe.
exec 4> >(cat >"$work/display")
Xvfb -displayfd 4 -screen 0 900x1400x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 4>&-
for _ in $(seq 1 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
display=":$(head -n1 "$work/display")"

cpu_ticks() {
    # utime and stime, fields 14 and 15 of /proc/PID/stat (after the command name).
    sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

# One screen: start the game with the options, let it settle, then count.
measure() {
    local label=$1
    shift
    DISPLAY=$display SDL_AUDIODRIVER=dummy "$game" "$@" --driver tcp:0 --data-dir "$work/data-$label/" \
        2>"$work/$label.log" &
    game_pid=$!
    local port=""
    for _ in $(seq 1 200); do
        port=$(grep -o 'driver listening tcp:[0-9]*' "$work/$label.log" | grep -o '[0-9]*$' || true)
        [[ -n "$port" ]] && break
        sleep 0.05
    done
    [[ -n "$port" ]] || { echo "measure: the game did not start" >&2; cat "$work/$label.log" >&2; exit 1; }
    # Settled: no request in flight and nothing animating, then a moment more.
    exec 5<>"/dev/tcp/127.0.0.1/$port"
    echo '{"id":1,"cmd":"waitFor","until":{"idle":true},"timeout":30}' >&5
    local answer
    read -r answer <&5
    [[ "$answer" == *'"ok":true'* ]] || echo "measure: $label did not settle: $answer" >&2
    sleep 1
    local hz before after
    hz=$(getconf CLK_TCK)
    before=$(cpu_ticks "$game_pid")
    sleep "$seconds"
    after=$(cpu_ticks "$game_pid")
    awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" -v label="$label" \
        'BEGIN { printf "idle window, %s: %.4f CPU seconds per wall second\n", label, t / hz / s }'
    echo '{"id":2,"cmd":"quit"}' >&5
    read -r answer <&5 || true
    exec 5>&-
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
}

measure gallery --widget-gallery
# Without the dev stack the game settles on its start-up failure dialog.
measure no-servers --server http://127.0.0.1:9/

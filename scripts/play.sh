#!/usr/bin/env bash
# `make play`: starts the dev stack on loopback, then the game. With a display
# the game opens in a window; without one it plays the scripted demo headless
# and prints where the screenshots are. The servers stop when the game ends.
set -euo pipefail

cd "$(dirname "$0")/.."
build=${1:-build/release}
game="$build/platform/brightleaf"
data_dir=${BRIGHTLEAF_DATA_DIR:-$HOME/.local/share/brightleaf}
mkdir -p "$data_dir"

# The dev stack stops when its standard input ends; this script holds the
# other end of that pipe, so the servers go with the script however it ends,
# killed included. On the way out the pipe is closed, the clean stop gets a
# few seconds, and then the server's process group is killed.
server_pid=""
server_input=""
server_log=$(mktemp)
stop_servers() {
    if [[ -n "$server_input" ]]; then
        exec {server_input}>&-
    fi
    if [[ -n "$server_pid" ]]; then
        for _ in $(seq 1 80); do
            kill -0 "$server_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL -- "-$server_pid" 2>/dev/null || true
    fi
    rm -f "$server_log"
}
trap stop_servers EXIT

settings=()
[[ -f server/settings.play.json ]] && settings=(--settings "$PWD/server/settings.play.json")
# setsid: a group of its own (the pid is its id), out of reach of the
# terminal's Ctrl-C, which ends the game and through the trap the servers.
exec {server_input}> >(exec setsid node server/src/index.js --stop-on-stdin-close \
    --data-dir "$data_dir/server" "${settings[@]}" >"$server_log" 2>&2)
server_pid=$!
for _ in $(seq 1 300); do
    grep -q '^listening ' "$server_log" 2>/dev/null && break
    kill -0 "$server_pid" 2>/dev/null || { echo "play: the dev stack did not start" >&2; exit 1; }
    sleep 0.1
done
grep -q '^listening ' "$server_log" || { echo "play: the dev stack did not start within 30 s" >&2; exit 1; }
echo "play: dev stack $(grep '^listening ' "$server_log")"

if [[ ! -x "$game" ]]; then
    echo "play: $game was not built" >&2
    exit 1
fi

# The game opens its window through brightleaf-window, built beside it with
# the desktop shell (SDL); a build without that program can only run headless.
has_window() {
    ldd "$build/platform/brightleaf-window" 2>/dev/null | grep -q 'libSDL2'
}

if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]] && has_window; then
    # The servers stop (the trap above) however the window ends: closed, the
    # game's own exit, or Ctrl-C here.
    status=0
    "$game" --data-dir "$data_dir/client" {server_input}>&- || status=$?
    if ((status != 0)); then
        echo "play: the game ended with status $status" >&2
        exit "$status"
    fi
else
    demo_dir="$build/demo"
    mkdir -p "$demo_dir"
    # The demo plays as a throwaway member of its own, not on the player's profile.
    "$game" --headless --demo "$demo_dir" {server_input}>&-
    echo "play: no display here; the headless demo wrote its screenshots to $demo_dir"
fi

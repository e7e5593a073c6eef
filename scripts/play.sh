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

server_pid=""
server_log=$(mktemp)
stop_servers() {
    if [[ -n "$server_pid" ]] && kill -0 "$server_pid" 2>/dev/null; then
        kill -TERM "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -f "$server_log"
}
trap stop_servers EXIT

if [[ -f server/src/index.js ]]; then
    settings=()
    [[ -f server/settings.play.json ]] && settings=(--settings "$PWD/server/settings.play.json")
    npm --prefix server start --silent -- --data-dir "$data_dir/server" "${settings[@]}" >"$server_log" 2>&2 &
    server_pid=$!
    for _ in $(seq 1 100); do
        grep -q '^listening ' "$server_log" 2>/dev/null && break
        kill -0 "$server_pid" 2>/dev/null || { echo "play: the dev stack did not start" >&2; exit 1; }
        sleep 0.1
    done
    echo "play: dev stack $(grep '^listening ' "$server_log")"
fi

if [[ ! -x "$game" ]]; then
    echo "play: $game was not built" >&2
    exit 1
fi

# A build with the desktop shell links SDL; one without it can only run headless.
has_window() {
    ldd "$game" 2>/dev/null | grep -q 'libSDL2'
}

if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]] && has_window; then
    # The servers stop (the trap above) however the window ends: closed, the
    # game's own exit, or Ctrl-C here.
    status=0
    "$game" --data-dir "$data_dir/client" || status=$?
    if ((status != 0)); then
        echo "play: the game ended with status $status" >&2
        exit "$status"
    fi
else
    demo_dir="$build/demo"
    mkdir -p "$demo_dir"
    # The demo plays as a throwaway member of its own, not on the player's profile.
    "$game" --headless --demo "$demo_dir"
    echo "play: no display here; the headless demo wrote its screenshots to $demo_dir"
fi

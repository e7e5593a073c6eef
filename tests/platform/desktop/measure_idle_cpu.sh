#!/usr/bin/env bash
# What the idle window costs: the CPU seconds the game uses per wall-clock
# second, and how many engine frames it runs, while it shows a screen on
# which nothing moves, in a window on a virtual X display. A measurement, not
# a test: it prints the figures with their aims. The whole process counts SDL's
# audio thread too, which feeds the sound device whether anything plays or not.
#
#   tests/platform/desktop/measure_idle_cpu.sh [BUILD_DIR] [SECONDS]
set -euo pipefail

build=${1:-build/release}
seconds=${2:-10}
game="$build/platform/brightleaf"
# A still screen costs next to nothing; a box being edited wakes the window
# for its caret's blink, twice a second.
aim_cpu=0.002
aim_caret_frames=3
# After the screen settles: longer than the sound device stays open after the
# last sound, so the figure is the idle state's.
settle_seconds=4
for tool in Xvfb; do
    command -v "$tool" >/dev/null || { echo "measure: $tool is not installed" >&2; exit 0; }
done
[[ -x "$game" ]] || { echo "measure: $game was not built" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
stack_pid=""
cleanup() {
    [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null || true
    [[ -n "$stack_pid" ]] && kill "$stack_pid" 2>/dev/null && wait "$stack_pid" 2>/dev/null || true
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

# "THREAD NANOSECONDS" for every thread of the process: time on a CPU from
# the scheduler's own accounting (far finer than the clock ticks of
# /proc/PID/stat).
cpu_by_thread() {
    local stat tid
    for stat in /proc/"$1"/task/*/schedstat; do
        tid=${stat%/schedstat}
        tid=${tid##*/}
        read -r ns _ <"$stat" 2>/dev/null && echo "$tid $ns"
    done
}

# Nanoseconds the process spent between two snapshots, thread by thread: a
# thread that began in between counts whole. One that ended in between (the
# sound device's, when it closes) would take its share with it, so that is
# reported rather than counted as a saving.
cpu_ns_between() {
    awk 'NR == FNR { before[$1] = $2; next }
         { total += $2 - ($1 in before ? before[$1] : 0); seen[$1] = 1 }
         END {
             for (tid in before) if (!(tid in seen)) gone++
             if (gone) printf "measure: %d thread(s) ended during the measurement\n", gone > "/dev/stderr"
             printf "%d\n", total
         }' "$1" "$2"
}

# Nanoseconds on a CPU of the engine thread (the process's main thread) alone.
engine_ns() {
    cut -d' ' -f1 "/proc/$1/task/$1/schedstat"
}

# Sends one driver request; the answer is left in $answer.
answer=""
request() {
    echo "$1" >&5
    read -r answer <&5
    [[ "$answer" == *'"ok":true'* ]] || echo "measure: $1 answered $answer" >&2
}

# The engine frames the window ran so far, from the driver's state (each
# request adds the one frame that follows it).
frames() {
    request '{"id":0,"cmd":"state"}'
    grep -o '"frames":[0-9]*' <<<"$answer" | grep -o '[0-9]*$'
}

# One screen: start the game with the options, let it settle, optionally act
# on it through the driver, then count.
#   measure LABEL AIM_KIND 'DRIVER REQUEST OR EMPTY' GAME OPTIONS...
measure() {
    local label=$1 aim=$2 action=$3
    shift 3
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
    request '{"id":1,"cmd":"waitFor","until":{"idle":true},"timeout":30}'
    [[ -n "$action" ]] && request "$action"
    # The sound device rests once nothing has sounded for a few seconds.
    sleep "$settle_seconds"
    local engine_before frames_before engine_after frames_after
    frames_before=$(frames)
    cpu_by_thread "$game_pid" >"$work/cpu-before"
    engine_before=$(engine_ns "$game_pid")
    sleep "$seconds"
    cpu_by_thread "$game_pid" >"$work/cpu-after"
    engine_after=$(engine_ns "$game_pid")
    frames_after=$(frames)
    awk -v ns="$(cpu_ns_between "$work/cpu-before" "$work/cpu-after")" -v engine=$((engine_after - engine_before)) \
        -v f=$((frames_after - frames_before)) -v s="$seconds" -v label="$label" -v aim="$aim" \
        -v aim_cpu="$aim_cpu" -v aim_frames="$aim_caret_frames" 'BEGIN {
            cpu = ns / 1e9 / s; rate = f / s
            if (aim == "cpu")
                verdict = sprintf("aim < %s CPU s per s: %s", aim_cpu, cpu < aim_cpu ? "met" : "MISSED")
            else
                verdict = sprintf("aim <= %s frames per s: %s", aim_frames, rate <= aim_frames ? "met" : "MISSED")
            printf "idle window, %s: %.5f CPU s per s (engine thread %.5f), %.1f frames per s (%s)\n",
                label, cpu, engine / 1e9 / s, rate, verdict
        }'
    request '{"id":3,"cmd":"quit"}'
    exec 5>&-
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
}

measure gallery cpu "" --widget-gallery
# The gallery's edit box being edited: only the caret blinks.
measure "gallery, editing" frames '{"id":2,"cmd":"tap","x":360,"y":600}' --widget-gallery
# Without the dev stack the game settles on its start-up failure dialog.
measure no-servers cpu "" --server http://127.0.0.1:9/

# The main menu against the dev stack, when Node.js is here to run it.
if command -v node >/dev/null && [[ -d server/node_modules ]]; then
    echo '{"start": {"IsShow": 0, "IsMTShow": 0, "NoticeText": ""}}' >"$work/settings.json"
    mkfifo "$work/stack-in"
    node server/src/index.js --stop-on-stdin-close --host 127.0.0.1 --http-port 0 --realtime-a-port 0 \
        --realtime-b-port 0 --data-dir "$work/stack" --settings "$work/settings.json" \
        <"$work/stack-in" >"$work/stack.out" 2>"$work/stack.log" &
    stack_pid=$!
    exec 6>"$work/stack-in"
    for _ in $(seq 1 400); do grep -q '^listening' "$work/stack.out" 2>/dev/null && break; sleep 0.05; done
    if read -r _ http a b < <(grep '^listening' "$work/stack.out" | tr '=' ' ' | awk '{ print $1, $3, $5, $7 }'); then
        measure "main menu" cpu "" --server "http://127.0.0.1:$http/" --realtime-a "http://127.0.0.1:$a" \
            --realtime-b "http://127.0.0.1:$b"
    else
        echo "measure: the dev stack did not start" >&2
    fi
    exec 6>&-
fi

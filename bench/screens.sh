#!/usr/bin/env bash
# Screen-opening benchmark: how long the frame takes in which a screen opens, for the
# screens a new player opens first (inventory, statistics, quest list,
# map), each opened for the first time in a fresh game and held for about half a
# second. The game records the work of every frame per screen (DRAV_FRAME_TIMES); with
# fewer than a hundred frames per screen its p99 is the slowest of them, the opening
# frame.
#
#   bench/screens.sh [build dir] [runs]
#
# Defaults: build-bench (a Release build made there when missing), 3 runs. Prints
# every run's figures. The goal is under 100 ms for every opening.
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$src/build-bench}"
runs="${2:-3}"
# DRAV_BENCH_BUILD=0 takes the folder's program as it is (a copy kept for comparison).
if [[ "${DRAV_BENCH_BUILD:-1}" != 0 ]]; then
    if [[ ! -f "$build/build.ninja" ]]; then
        cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAV_TESTS=OFF >/dev/null
    fi
    cmake --build "$build" -j "${DRAV_JOBS:-4}" --target dravimoor packs drav_xshot >/dev/null
fi
build="$(cd "$build" && pwd)"

source "$src/tests/e2e/common.bash"
e2e_start "$build" "$src"
export DRAV_LOG_SCREENS=1
export DRAV_SEED=3

# Opens the screen by its key, holds it, closes it with Escape and waits for the
# exploration screen again.
open_and_close() {
    press_to_screen "$1"
    sleep 0.5
    press_to_screen Escape
    wait_top_screen "screen: MainView" || fail "no way back from '$1'"
}

for run in $(seq "$runs"); do
    rm -rf "$tmp/game"
    make_game_with_packs "$tmp/game"
    DRAV_FRAME_TIMES=1 start_game_to_menu "$tmp/game/dravimoor"
    find_menu_layout
    new_party "Timers"
    for key in i x q Tab; do open_and_close "$key"; done
    # SIGTERM leaves at once, and the game prints its frame times as it goes.
    kill -TERM "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
    echo "--- run $run"
    grep '^Frame times of' "$tmp/err" || echo "(no frame times: did the game end normally?)"
done

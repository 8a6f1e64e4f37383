#!/usr/bin/env bash
# Screen-opening benchmark: how long the player waits for each screen to open, from the
# frame whose key asked for it (the screen is built there) to the first frame that
# draws it, pacing sleeps left out. With DRAV_FRAME_TIMES set the game prints
# "Opened <screen> in <n> ms" for every new top screen, and each screen's frame times
# when it ends.
#
# One run: the main menu and the saved-game chooser, a new party (its creation
# screens) whose first member is a mage, then from the exploration screen the
# inventory three times, statistics, skills (the level-up screen), quest list, map,
# options, help and the spell chooser; a talk with the reeve; the smith's wares (the
# trade screen); the cellars' rats (the battle screen); then the chooser full, with
# twenty saves that each have a screenshot (it lists sixteen), opened twice.
#
#   bench/screens.sh [build dir] [runs]
#
# Defaults: build-bench (a Release build made there when missing), 3 runs. Prints
# every run's openings and, at the end, the slowest opening of each screen. The goal is
# under 100 ms for every opening on a quiet machine.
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
export DRAV_SEED=7

# Opens the screen by its key, holds it, closes it with Escape and waits for the
# exploration screen again.
open_and_close() {
    press_to_screen "$@"
    sleep 0.5
    press_to_screen Escape
    wait_top_screen "screen: MainView" || { report "failed"; fail "no way back from '$*'"; }
}

walk() { xdotool key --delay 300 "$@"; sleep 1; }
stop_game() {
    # SIGTERM leaves at once, and the game prints its frame times as it goes.
    kill -TERM "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
}

: >"$tmp/all"
# The game's openings and frame times so far (also when a step fails).
report() {
    echo "--- run $run: $1"
    grep -E '^(Opened|Handed|Frame times of)' "$tmp/err" | tee -a "$tmp/all" || true
}
await_screen() { log_wait "^screen: $1\$" 30 || { report "failed"; fail "no $1 screen"; }; }
# A fresh start of the game, on to the saved-game chooser from its menu.
open_chooser() {
    start_game_to_menu "$tmp/game/dravimoor"
    find_menu_layout
    xdotool key Down
    sleep 0.3
    log_mark
    xdotool key Return
    await_screen ContinueGame
    sleep 0.5
    log_mark
}
# The saved game of slot 0 (the new party, on the square) from the menu's chooser.
continue_game() {
    open_chooser
    xdotool key Return
    await_screen MainView
    sleep 0.5
}
# Fills the save folder up to $1 games (slots 0 .. $1 - 1), copies of slot 0's files
# with its screenshot, listed under names of their own.
fill_save_slots() {
    local saved="$tmp/game/Saved" slot file kind
    [[ -e "$saved/Savegame0.png" ]] || fail "slot 0 has no screenshot to copy"
    for slot in $(seq 1 $(($1 - 1))); do
        for file in "$saved"/*.g0; do cp "$file" "${file%0}$slot"; done
        cp "$saved/Savegame0.png" "$saved/Savegame$slot.png"
    done
    {
        echo "[Games]"
        for slot in $(seq 0 $(($1 - 1))); do echo "$slot=Timers $slot"; done
        for kind in Levels Year Day; do
            echo "[$kind]"
            for slot in $(seq 0 $(($1 - 1))); do echo "$slot=1"; done
        done
    } >"$saved/sgames.cfg"
}
export DRAV_FRAME_TIMES=1
for run in $(seq "$runs"); do
    rm -rf "$tmp/game" "$tmp/overlay"
    # Every new mage knows a dart, so that the spell chooser opens.
    make_game_with_class_skill_bonus "$tmp/game" Mage Magic 31

    start_game_to_menu "$tmp/game/dravimoor"
    find_menu_layout
    first_class_keys="Down Down Down"
    new_party "Timers"
    wait_top_screen "screen: MainView" || fail "no exploration screen after the new party"
    for keys in i i i x z q Tab ctrl+o ctrl+h m; do open_and_close "$keys"; done
    # The reeve on the square, two steps up and two left.
    walk Up Up Left Left
    log_mark
    press t
    press Left
    await_screen Conversation
    sleep 0.5
    stop_game
    report "new game"

    # The smith's wares: to (13, 19) below him, as the trade play-through walks. Saved
    # first (Ctrl+S, where the game was loaded), so that slot 0 has a screenshot.
    continue_game
    xdotool key ctrl+s
    for _ in $(seq 50); do [[ -e "$tmp/game/Saved/Savegame0.png" ]] && break; sleep 0.1; done
    walk Up Up Up Up Up
    walk Left Left Left Left Left Left Left Left Left Left Left Left Left
    walk Left Left Left Left Left Left Left Left Left Left Left Left Left
    walk Up Up Up Right Right Right
    log_mark
    press t
    press Up
    await_screen Conversation
    log_mark
    press Return  # "Show us what you have for sale."
    await_screen Inventory
    sleep 0.5
    stop_game
    report "saved game and trade"

    # The cellars' rats.
    continue_game
    walk_into_first_cellar_room
    walk_at_the_rats || { report "failed"; fail "no battle screen after walking at the cellar's rats"; }
    sleep 0.5
    stop_game
    report "saved game and battle"

    # The chooser with twenty saves, opened, closed and opened again, then the game
    # continued.
    fill_save_slots 20
    open_chooser
    xdotool key Escape
    await_screen MainMenu
    sleep 0.5
    log_mark
    xdotool key Return
    await_screen ContinueGame
    sleep 0.5
    log_mark
    xdotool key Return
    await_screen MainView
    sleep 0.5
    stop_game
    report "chooser with 20 saves"
done
echo "--- slowest opening of each screen over $runs runs"
awk '/^Opened/ { n = $2; t = $4; if (t > max[n]) max[n] = t } END { for (n in max) printf "%-28s %8.2f ms\n", n, max[n] }' \
    "$tmp/all" | sort

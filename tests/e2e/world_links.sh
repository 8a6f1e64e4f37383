#!/usr/bin/env bash
# The sample world's links by real input: a new party walks from the square into the
# village's tower and goes up its stairs (E) to the watchtower, comes down again,
# walks out of the west gate onto the overland map and enters the village again by E
# on its mark, saving (Ctrl+S) once on each level. The game is left and the last save
# is continued. No arrival may need mending (standard error says so when one does),
# every save must be written, and the loaded game must show its map. Screenshots are
# left in the build folder (e2e-square.png, e2e-tower-room.png, e2e-watchtower.png,
# e2e-overland.png, e2e-village-again.png, e2e-world-loaded.png).
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

make_game_with_packs "$tmp/game"
saved="$tmp/game/Saved"

map_hash() { screen_hash 60 60 200 120; }
black_hash() { screen_hash 60 450 200 120; }
# Ctrl+S saves; the game file must be rewritten and the current level's state be in it.
save_on() {
    local level="$1"
    save_by_ctrl_s "on level $level"
    # A save rewrites only the levels that changed: the level's state must be in the
    # save, and the screen log must show the party on that level.
    [[ -e "$saved/Saved$level.g0" ]] || fail "the save holds no state of level $level"
    [[ "$(grep '^party: ' "$tmp/err" | tail -n1)" == "party: level $level "* ]] ||
        fail "Ctrl+S was pressed off level $level: $(grep '^party: ' "$tmp/err" | tail -n1)"
}
no_mending() {
    if game_report | grep -q "the party would stand at"; then cat "$tmp/err"; fail "an arrival needed mending ($1)"; fi
    if game_report | grep -q "cannot be saved"; then cat "$tmp/err"; fail "a save was refused ($1)"; fi
}

export DRAV_LOG_SCREENS=1  # new_party waits for each screen instead of a fixed time
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout

# --- A new party, as in new_game.sh -----------------------------------------------------
new_party "Wayfarers"
wait_party_at "1 36 27"
screenshot "$build/e2e-square.png"

# --- The square (36, 27) to the tower's stairs up (21, 34) ---------------------------------
repeat 3 Down     # (36, 30)
repeat 15 Left    # (21, 30)
press Down        # the tower's door asks to be opened
press y
repeat 4 Down     # through the door onto the stairs (21, 34)
wait_party_at "1 21 34"
screenshot "$build/e2e-tower-room.png"
press E
# The watchtower's stairs down stand on the same cell.
wait_party_at "35 21 34"
no_mending "up to the watchtower"
screenshot "$build/e2e-watchtower.png"
save_on 35

# --- Down again, out of the tower and the west gate -------------------------------------
press E
wait_party_at "1 21 34"
no_mending "down to the village"
save_on 1
repeat 4 Up       # (21, 30)
repeat 16 Left    # (5, 30)
repeat 6 Up       # (5, 24)
repeat 5 Left     # (0, 24)
wait_party_at "1 0 24"
press Left        # off the map: leave the village?
press y
log_wait '^party: level 0 ' 30 || { cat "$tmp/err"; fail "leaving the village by its west gate did not lead to the overland map"; }
no_mending "out to the overland"
overland_cell="$(party_state)"
overland_cell="${overland_cell% *}"
screenshot "$build/e2e-overland.png"
save_on 0

# --- E on the village's mark ---------------------------------------------------------------
log_mark
press E
log_wait '^party: level 1 ' 30 || { cat "$tmp/err"; fail "E on the village's mark (overland $overland_cell) did not lead into the village"; }
no_mending "into the village by its mark"
screenshot "$build/e2e-village-again.png"
save_on 1
village_cell="$(party_state)"
village_cell="${village_cell% *}"
# A step after the save, so that the loaded game shows where the save put the party,
# not where it stood last.
saved_state="$(party_state)"
press Down
changes_from "$saved_state" party_state || press Up
changes_from "$saved_state" party_state || fail "the party cannot step away from $village_cell"

# --- Leave, continue the last save ---------------------------------------------------------
press ctrl+q
log_mark
xdotool key y
log_wait '^screen: MainMenu$' 30 || { cat "$tmp/err"; fail "the game did not end after the quit question"; }
settle
press Down
press_to_screen Return  # the chooser, on the last game
log_mark
xdotool key Return
log_wait '^screen: ' 30 || fail "continuing the last save showed no screen"
[[ "$log_line" == "screen: MainView" ]] || { cat "$tmp/err"; fail "continuing the last save showed $log_line, not the exploration screen"; }
log_wait '^party: ' 30 || fail "the loaded game shows no party"
[[ "$log_line" == "party: level ${village_cell%% *} cell ${village_cell#* } "* ]] ||
    fail "the loaded party is not where the last save had it ($village_cell): $log_line"
sleep 0.5
screenshot "$build/e2e-world-loaded.png"
[[ "$(map_hash)" != "$(black_hash)" ]] || fail "the loaded game shows no map"
if game_report | grep -qi "cannot be loaded\|corrupt"; then cat "$tmp/err"; fail "the last save did not load"; fi
press ctrl+q
press y
sleep 0.5
quit_by_mouse
echo "OK"

#!/usr/bin/env bash
# Without its sound pack the game still starts: the menu comes up with a box over
# it that names the missing pack; any key closes the box, and the menu then works
# (a click on Quit ends the program with status 0).
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

make_game_with_packs "$tmp/game"
rm "$tmp/game/data/DravimoorSFX.dat"
start_game_to_menu "$tmp/game/dravimoor"
grep -qF "Data pack $tmp/game/data/DravimoorSFX.dat is missing." "$tmp/err" || fail "the missing pack is not named"
find_menu_layout
settle
# The box stands over the middle rows; closing it changes them.
with_box="$(row_hash 1)"
screenshot "$build/e2e-missing-sound-pack.png"
xdotool key Return
settle
[[ "$(row_hash 1)" != "$with_box" ]] || fail "no box over the menu, or a key did not close it"
kill -0 "$game_pid" 2>/dev/null || fail "the program ended when the box was closed"
quit_by_mouse
echo "OK"

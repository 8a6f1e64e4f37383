#!/usr/bin/env bash
# A whole new game by real input: the party is named, eight members are made on the
# creation screens, the story is read, and the party stands in the village on the
# exploration screen with its first save written and listed, the village's greeting
# on the message line. The party walks; the
# quit question leaves the game for the menu. Continue then loads that save and
# shows the village again; the game is left once more and the program quits with
# status 0. Screenshots of the village after the new game and after loading are left
# in the build folder (e2e-new-game.png, e2e-loaded-game.png).
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

make_game_with_packs "$tmp/game"

# Part of the map (its top left at (13, 5) in every window of the game's size) and
# the message line under it.
map_hash() { screen_hash 60 60 200 120; }
message_line_hash() { screen_hash 16 428 400 18; }
# The hash drav_xshot gives a plain black rectangle of w x h pixels: FNV-1a over the
# red, green and blue bytes of its pixels, all zero.
black_hash() {
    local h=1469598103934665603 i
    for ((i = 0; i < $1 * $2 * 3; i++)); do h=$((h * 1099511628211)); done
    printf '%016x\n' "$h"
}
# The quit question (Ctrl+Q) answered yes ends the game; the menu comes back.
leave_game() {
    press ctrl+q
    log_mark
    xdotool key y
    log_wait '^screen: MainMenu$' 30 || { cat "$tmp/err"; fail "the game did not end after the quit question"; }
    settle
}

black="$(black_hash 200 120)"
black_line="$(black_hash 400 18)"
export DRAV_LOG_SCREENS=1  # new_party waits for each screen instead of a fixed time
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout

# --- New game: the party and its eight members -------------------------------------
new_party "Moorfolk"
[[ -e "$tmp/game/Saved/Saved1.g0" ]] || fail "the village's state was not saved with the game"
grep -qx '0=Moorfolk' "$tmp/game/Saved/sgames.cfg" || fail "the new game is not listed: $(cat "$tmp/game/Saved/sgames.cfg")"
screenshot "$build/e2e-new-game.png"
[[ "$(map_hash)" != "$black" ]] || fail "the map of the village is not drawn"
# The village's script greets the party on its first visit, on the message line.
[[ "$(message_line_hash)" != "$black_line" ]] || fail "the village's first-visit text does not show"

# A new game begins on level 1 at (36, 27); three steps west cross the square.
wait_party_at "1 36 27"
press Left
press Left
press Left
wait_party_at "1 33 27"

leave_game

# --- Continue: the saved game comes back ------------------------------------------------
# Leaving saved nothing: the game saved at its start is loaded, with the party back on
# its first cell.
continue_first_game_at "level 1 cell 36 27"
sleep 0.5
screenshot "$build/e2e-loaded-game.png"
[[ "$(map_hash)" != "$black" ]] || fail "the loaded game shows no map"
leave_game
quit_by_mouse

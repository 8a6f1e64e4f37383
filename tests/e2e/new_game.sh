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
build="$(cd "$1" && pwd)"
src="$(cd "$2" && pwd)"
tmp="$(mktemp -d)"
source "$src/tests/e2e/common.bash"
game_pid=""
cleanup() {
    if [[ -n "$game_pid" ]] && kill -0 "$game_pid" 2>/dev/null; then kill -9 "$game_pid" 2>/dev/null || true; fi
    cleanup_display
    rm -rf "$tmp"
}
trap cleanup EXIT
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
ensure_display

make_game_copy "$tmp/game"
cp "$build/data/"*.dat "$tmp/game/data/"

# One key, then time for the frame that shows its effect: a key that arrives while
# a screen is still being replaced is dropped, and the creation screens load their
# pictures when they open (slow machines and sanitizer builds take longer).
press() {
    xdotool key "$@"
    sleep 0.8
    kill -0 "$game_pid" 2>/dev/null || { cat "$tmp/out" "$tmp/err"; fail "the program ended after '$*'"; }
}
# Part of the map (its top left at (13, 5) in every window of the game's size) and a
# part of the message area below it, which is plain black while no message shows.
map_hash() { "$build/tools/drav_xshot" --hash "$window" 60 60 200 120; }
black_hash() { "$build/tools/drav_xshot" --hash "$window" 60 450 200 120; }
# The message line under the map, and a strip of the same size lower in the message
# area that stays black while only one line shows.
message_line_hash() { "$build/tools/drav_xshot" --hash "$window" 16 428 400 18; }
empty_strip_hash() { "$build/tools/drav_xshot" --hash "$window" 16 560 400 18; }
# The quit question (Ctrl+Q) answered yes ends the game; the menu comes back.
leave_game() {
    press ctrl+q
    press y
    sleep 0.5
    settle
    [[ "$(row_hash 0)" != "$map_before_quit" ]] || fail "the game did not end after the quit question"
}

start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout

# --- New game: the party and its eight members -------------------------------------
press Return
xdotool type --delay 60 "Moorfolk"
press Return
for name in Aldo Bree Cato Dara Egil Fenn Gwyn Hale; do
    press Return  # race
    press Return  # class
    press Return  # keep the rolled attributes
    xdotool type --delay 60 "$name"
    press Return  # name
    press Return  # portrait
    press Return  # skills, then the statistics screen hands on
done
# The story pages, one key each, until the village shows.
for _ in $(seq 12); do
    [[ -e "$tmp/game/Saved/Savegame.g0" ]] && break
    press Return
done
sleep 1
[[ -e "$tmp/game/Saved/Savegame.g0" ]] || fail "no first save after the party was made"
[[ -e "$tmp/game/Saved/Saved1.g0" ]] || fail "the village's state was not saved with the game"
grep -qx '0=Moorfolk' "$tmp/game/Saved/sgames.cfg" || fail "the new game is not listed: $(cat "$tmp/game/Saved/sgames.cfg")"
"$build/tools/drav_xshot" "$build/e2e-new-game.png" "$window"
[[ "$(map_hash)" != "$(black_hash)" ]] || fail "the map of the village is not drawn"
# The village's script greets the party on its first visit, on the message line.
[[ "$(message_line_hash)" != "$(empty_strip_hash)" ]] || fail "the village's first-visit text does not show"

# The party walks west across the square: the map scrolls or the party moves.
before="$(map_hash)"
press Left
press Left
press Left
sleep 0.5
[[ "$(map_hash)" != "$before" ]] || fail "the party did not walk"

map_before_quit="$(row_hash 0)"
leave_game

# --- Continue: the saved game comes back ------------------------------------------------
press Down
press Return  # the chooser, on slot 0
press Return  # continue it
sleep 1
"$build/tools/drav_xshot" "$build/e2e-loaded-game.png" "$window"
[[ "$(map_hash)" != "$(black_hash)" ]] || fail "the loaded game shows no map"
map_before_quit="$(row_hash 0)"
leave_game
quit_by_mouse

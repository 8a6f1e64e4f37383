#!/usr/bin/env bash
# The real program under X, driven with real input (xdotool): it starts, prints its
# loading lines and shows the main menu; the keys move the highlighted entry; the
# credits, the help and the options open over the menu and close again; the mouse
# chooses Quit and the program ends with status 0; a new game opens the party-name
# screen, and Escape there brings the menu back. Screenshots of the menu, the
# party-name screen, the credits, the help and the options are left in the build
# folder (e2e-main-menu.png, e2e-party-name.png, e2e-credits.png, e2e-help.png,
# e2e-options.png) for a person to look at.
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

make_game_with_packs "$tmp/game"
start_game_to_menu "$tmp/game/dravimoor"
cat "$tmp/out"

# The loading lines.
for pack in Dravimoor DravimoorSFX DravimoorGFX; do
    grep -qxF "Opening $tmp/game/data/$pack.dat." "$tmp/out" || fail "no 'Opening' line for $pack.dat"
done
grep -qE '^Initialized datapacks with [1-9][0-9]* files$' "$tmp/out" || fail "no entry count line"
for line in "Loading Dravimoor 2.1055" "Loaded audio banks..." "Loaded string tables..." "Initialized UI..." \
    "Loaded fonts..."; do
    grep -qxF "$line" "$tmp/out" || fail "no line '$line'"
done

find_menu_layout

# The sound device is opened once the menu is on screen: SDL's audio thread runs
# (the dummy driver has one too) and no failure was printed.
audio_thread=""
for _ in $(seq "$(bound 50)"); do
    audio_thread="$(cat /proc/"$game_pid"/task/*/comm 2>/dev/null | grep -m1 '^SDLAudio' || true)"
    [[ -n "$audio_thread" ]] && break
    sleep 0.1
done
[[ -n "$audio_thread" ]] || fail "the sound device was not opened after the menu appeared"
if grep -q "WARNING: .*audio\|WARNING: The sound library" "$tmp/out"; then fail "opening the sound device failed"; fi

screenshot "$build/e2e-main-menu.png"
settle
row0_lit="$(row_hash 0)"
row1_plain="$(row_hash 1)"

# Down: the highlight moves from entry 0 to entry 1; Up brings it back.
xdotool key Down
settle
changes_from "$row0_lit" row_hash 0 || fail "Down left entry 0 highlighted"
changes_from "$row1_plain" row_hash 1 || fail "Down did not highlight entry 1"
xdotool key Up
settle
becomes "$row0_lit" row_hash 0 || fail "Up did not bring the highlight back to entry 0"
becomes "$row1_plain" row_hash 1 || fail "Up left entry 1 highlighted"

# New game (entry 0): the party-name screen replaces the menu; Escape abandons the
# new party at once and the menu comes back on entry 0.
xdotool key Return
settle
screenshot "$build/e2e-party-name.png"
changes_from "$row0_lit" row_hash 0 || fail "Enter on new game did not open the party-name screen"
kill -0 "$game_pid" 2>/dev/null || fail "the program ended on the party-name screen"
xdotool key Escape
settle
becomes "$row0_lit" row_hash 0 || fail "Escape on the party-name screen did not return to the menu"

# Credits: entry 3, Enter; they cover the menu; any key closes them.
row3_plain="$(row_hash 3)"
xdotool key Down Down Down
changes_from "$row3_plain" row_hash 3 || fail "Down did not move the highlight to entry 3"
row3_lit="$(row_hash 3)"
xdotool key Return
settle
screenshot "$build/e2e-credits.png"
changes_from "$row3_lit" row_hash 3 || fail "the credits did not open over the menu"
kill -0 "$game_pid" 2>/dev/null || fail "the program ended on the credits"
xdotool key Escape
settle
becomes "$row3_lit" row_hash 3 || fail "the credits did not close back to the menu on entry 3"

# Help (entry 4) and options (entry 2) open over the menu; Escape closes each.
row4_plain="$(row_hash 4)"
xdotool key Down
changes_from "$row4_plain" row_hash 4 || fail "Down did not move the highlight to entry 4"
row4_lit="$(row_hash 4)"
xdotool key Return
settle
screenshot "$build/e2e-help.png"
changes_from "$row4_lit" row_hash 4 || fail "the help did not open over the menu"
xdotool key Right Down Escape
settle
becomes "$row4_lit" row_hash 4 || fail "Escape did not close the help back to the menu"
row2_plain="$(row_hash 2)"
xdotool key Up Up
changes_from "$row2_plain" row_hash 2 || fail "Up did not move the highlight to entry 2"
row2_lit="$(row_hash 2)"
xdotool key Return
settle
screenshot "$build/e2e-options.png"
changes_from "$row2_lit" row_hash 2 || fail "the options did not open over the menu"
xdotool key Escape
settle
becomes "$row2_lit" row_hash 2 || fail "Escape did not close the options back to the menu"
kill -0 "$game_pid" 2>/dev/null || fail "the program ended on the options or the help"

# The mouse: a click on the last row chooses Quit.
quit_by_mouse
echo "OK"

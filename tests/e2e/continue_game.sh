#!/usr/bin/env bash
# The menu's Continue entry opens the saved-game chooser over the menu. With an
# empty save folder every slot is free: Enter there does nothing and Escape brings
# the menu back. With a listed game whose file is no saved game, Enter tries to
# continue it: a message says it cannot be loaded, the chooser stays, and the list of
# saved games keeps the game (only the slot continued last is noted). A screenshot of the
# chooser is left in the build folder (e2e-continue-game.png).
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

make_game_with_packs "$tmp/game"

# A hash of the middle of the window, where the chooser's list and message boxes lie.
middle_hash() { screen_hash $((W / 2 - 150)) $((H / 2 - 40)) 300 80; }
# Keys, then the screen that must come on top (from the screen log), then a frame.
# A fixed pause before a screenshot is not enough on a loaded machine.
key_to_screen() {
    local want="$1"
    shift
    log_mark
    xdotool key "$@"
    log_wait "^screen: $want\$" 30 || { cat "$tmp/err"; fail "'$*' did not bring $want on top"; }
    settle
}
export DRAV_LOG_SCREENS=1

# --- An empty save folder -------------------------------------------------------
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
xdotool key Down
settle
row1_lit="$(row_hash 1)"
key_to_screen ContinueGame Return
screenshot "$build/e2e-continue-game.png"
[[ "$(row_hash 1)" != "$row1_lit" ]] || fail "Continue did not open the saved-game chooser"
chooser="$(middle_hash)"
# Enter on a free slot opens nothing: the next screen the log names after Enter and
# Escape (taken in that order) is the menu that Escape brings back. A fixed pause
# would pass on a slow machine whatever Enter did.
log_mark
xdotool key Return
sleep 0.3
[[ "$(middle_hash)" == "$chooser" ]] || fail "Enter on a free slot changed the chooser"
xdotool key Escape
log_wait '^screen: ' 30 || { cat "$tmp/err"; fail "Escape after Enter on a free slot showed no screen"; }
[[ "$log_line" == "screen: MainMenu" ]] || fail "Enter on a free slot opened $log_line"
kill -0 "$game_pid" 2>/dev/null || fail "the program ended on the chooser"
[[ ! -e "$tmp/game/Saved/sgames.cfg" ]] || fail "the chooser wrote a list of saved games"
settle
becomes "$row1_lit" row_hash 1 || fail "Escape did not bring the menu back on Continue"
quit_by_mouse

# --- A listed game that cannot be loaded ------------------------------------------
printf '[Games]\n2=Ravens\n[Levels]\n2=4\n' >"$tmp/game/Saved/sgames.cfg"
printf 'not a saved game' >"$tmp/game/Saved/Savegame.g2"
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
xdotool key Down
settle
row1_lit="$(row_hash 1)"
key_to_screen ContinueGame Return
[[ "$(row_hash 1)" != "$row1_lit" ]] || fail "Continue did not open the saved-game chooser"
# The list starts on slot 0 (no game was continued before); Down twice reaches
# slot 2.
xdotool key Down Down
settle
chooser="$(middle_hash)"
key_to_screen MessageBox Return
kill -0 "$game_pid" 2>/dev/null || fail "the program ended when a game could not be loaded"
[[ "$(middle_hash)" != "$chooser" ]] || fail "no message when the game could not be loaded"
key_to_screen ContinueGame space
[[ "$(middle_hash)" == "$chooser" ]] || fail "closing the message did not leave the chooser as it was"
key_to_screen MainMenu Escape
becomes "$row1_lit" row_hash 1 || fail "Escape did not bring the menu back on Continue"
quit_by_mouse
grep -qx '2=Ravens' "$tmp/game/Saved/sgames.cfg" || fail "the list of saved games lost the game"
grep -qx 'LastLoad=2' "$tmp/game/Saved/sgames.cfg" || fail "the slot continued last was not noted"
[[ "$(cat "$tmp/game/Saved/Savegame.g2")" == "not a saved game" ]] || fail "the save file was changed"
echo "OK"

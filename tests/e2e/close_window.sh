#!/usr/bin/env bash
# Closing the window as a window manager does (the WM_DELETE_WINDOW message) and
# SIGTERM, on every kind of screen:
# - on the menu and on a creation screen the program ends with status 0 (nothing is
#   saved for a party that was not finished);
# - in a game the close asks the quit question of Ctrl+Q: "n" plays on, "y" ends the
#   program with status 0;
# - a second close before the answer, and SIGTERM, leave at once with status 0;
# - none of these writes the saves, and the game saved last still loads.
# The first member is named "Ærin" by real input: the field takes "rin" (the fonts
# have no "Æ") and the save holds the name as typed.
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

make_game_with_packs "$tmp/game"

close_window() { "$build/tools/drav_xclose" "$window"; }
# Waits (at most 10 s, scaled) for the program to end after "$1"; it must end with status 0
# and without a sanitizer report.
expect_exit() {
    for _ in $(seq "$(bound 100)"); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$game_pid" 2>/dev/null; then cat "$tmp/out" "$tmp/err"; fail "$1: the program did not end"; fi
    set +e
    wait "$game_pid"
    status=$?
    set -e
    game_pid=""
    [[ $status -eq 0 ]] || ! sanitizer_tracer_crashed "$tmp/err" || status=0
    [[ $status -eq 0 ]] || { cat "$tmp/err"; fail "$1: exit status $status"; }
    if grep -q "AddressSanitizer\|runtime error:" "$tmp/err"; then cat "$tmp/err"; fail "$1: sanitizer report"; fi
    echo "--- $1: ended with status 0"
}
saves_digest() { (cd "$tmp/game/Saved" && md5sum Savegame* Saved* sgames.cfg 2>/dev/null); }
map_hash() { screen_hash 60 60 200 120; }
black_hash() { screen_hash 60 450 200 120; }
# The quit question, as the message line shows it.
quit_question='^message: Do you really want to quit the game\? \(y/N\)'
# Continue slot 0 from the menu: the exploration screen must come, with the party on
# the cell where the game was saved (the start of a new game).
continue_game() {
    start_game_to_menu "$tmp/game/dravimoor"
    find_menu_layout
    continue_first_game_at "level 1 cell 36 27"
    sleep 0.3
    [[ "$(map_hash)" != "$(black_hash)" ]] || fail "the saved game shows no map"
}

export DRAV_LOG_SCREENS=1  # new_party waits for each screen instead of a fixed time

# --- The menu --------------------------------------------------------------------
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
close_window
expect_exit "close on the menu"

# --- A creation screen: nothing is saved ---------------------------------------------
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
press Return
xdotool type --delay 60 "Moorfolk"
sleep 0.5
close_window
expect_exit "close on the party name screen"
[[ ! -e "$tmp/game/Saved/sgames.cfg" && ! -e "$tmp/game/Saved/Savegame.g0" ]] || fail "an abandoned party was saved"

# --- SIGTERM on the menu ----------------------------------------------------------------
start_game_to_menu "$tmp/game/dravimoor"
kill -TERM "$game_pid"
expect_exit "SIGTERM on the menu"

# --- A new game; the first member typed as "Ærin" ---------------------------------------
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
new_party "Moorfolk" Ærin Bree Cato Dara Egil Fenn Gwyn Hale
grep -aq "rin" "$tmp/game/Saved/Savegame.g0" || fail "the member typed as Ærin is not saved as rin"
if LC_ALL=C grep -aq $'\xc3\x86\|?rin' "$tmp/game/Saved/Savegame.g0"; then fail "the save holds a letter the fonts cannot draw"; fi
press Left
wait_party_at "1 35 27"
saved="$(saves_digest)"

# The close asks; "n" plays on.
log_mark
close_window
log_wait "$quit_question" 30 || { cat "$tmp/err"; fail "a close in the game asked nothing"; }
kill -0 "$game_pid" 2>/dev/null || fail "a close in the game ended it without asking"
press n
press Right
wait_party_at "1 36 27"
kill -0 "$game_pid" 2>/dev/null || fail "the game ended after answering no"
# Asked again; "y" ends the program.
log_mark
close_window
log_wait "$quit_question" 30 || { cat "$tmp/err"; fail "the second close asked nothing"; }
kill -0 "$game_pid" 2>/dev/null || fail "the second question was not asked"
xdotool key y
expect_exit "close in the game answered yes"
[[ "$(saves_digest)" == "$saved" ]] || fail "leaving by the close changed the saves"

# --- Two closes in a row leave at once -----------------------------------------------
continue_game
saved="$(saves_digest)"
close_window
sleep 0.3
close_window
expect_exit "two closes in the game"
[[ "$(saves_digest)" == "$saved" ]] || fail "leaving by two closes changed the saves"

# --- SIGTERM in the game -----------------------------------------------------------
continue_game
saved="$(saves_digest)"
kill -TERM "$game_pid"
expect_exit "SIGTERM in the game"
[[ "$(saves_digest)" == "$saved" ]] || fail "SIGTERM changed the saves"

# --- The last save still loads ------------------------------------------------------
continue_game
press ctrl+q
press y
quit_by_mouse
echo "OK"

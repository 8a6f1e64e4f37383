#!/usr/bin/env bash
# Closing the window (the window manager's WM_DELETE_WINDOW) during a battle asks the
# quit question at once, on the battle's message line, as Ctrl+Q does there, and as
# the close does on the map; the battle waits meanwhile:
# - "n" plays on: the battle screen stays and the program runs;
# - a close during the fight itself asks again; "y" ends the program with status 0,
#   and nothing is saved.
# The battle is the arena fight of Buglurji (a test-only village script sends a new
# party there). Screenshots are left in the build folder (e2e-close-in-battle-*.png).
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

make_game_starting_with "$tmp/game" "\
        levGotoLevel(4, IntVector2.new(10, 7))"

shot() { "$build/tools/drav_xshot" "$build/e2e-close-in-battle-$1.png" "$window" || fail "no screenshot $1"; }
close_window() { "$build/tools/drav_xclose" "$window"; }
question="battle: Leave the game? (y/n)"
saves_digest() { (cd "$tmp/game/Saved" && md5sum Savegame* Saved* sgames.cfg 2>/dev/null); }

export DRAV_LOG_SCREENS=1
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
new_party "Gladiators"
press Escape
log_mark
press t
press Up
log_wait '^screen: Conversation$' 10 || { cat "$tmp/err"; fail "no conversation with the arena master"; }
sleep 0.3
press Return  # "Who fights today?"
sleep 0.3
log_mark
press Return  # "Our fighter is ready."
log_wait '^screen: BattleUI$' 10 || { cat "$tmp/err"; fail "no arena battle"; }
sleep 0.5
saved="$(saves_digest)"

# --- Before the first turn: asked at once; "n" plays on ----------------------------------
log_mark
close_window
log_wait "^${question//[()?]/.}\$" 10 || { shot no-question; cat "$tmp/err"; fail "the close in battle asked nothing"; }
sleep 0.3
shot question
press n
sleep 1
kill -0 "$game_pid" 2>/dev/null || { cat "$tmp/err"; fail "\"n\" ended the program"; }
[[ "$(top_screen_line)" == "screen: BattleUI" ]] || fail "\"n\" left the battle: $(top_screen_line)"

# --- During the fight: asked again; "y" ends the program without saving ------------------
log_mark
press Return  # the fight begins
log_wait '^turn: ' 30 || { cat "$tmp/err"; fail "the fight did not begin after \"n\""; }
log_mark
close_window
log_wait "^${question//[()?]/.}\$" 10 || { cat "$tmp/err"; fail "the close during the fight asked nothing"; }
sleep 0.3
# Not press: the program may well be gone before press looks for it.
xdotool key y
for _ in $(seq "$(bound 100)"); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$game_pid" 2>/dev/null; then cat "$tmp/err"; fail "\"y\" did not end the program"; fi
set +e
wait "$game_pid"
status=$?
set -e
game_pid=""
[[ $status -eq 0 ]] || ! sanitizer_tracer_crashed "$tmp/err" || status=0
[[ $status -eq 0 ]] || { cat "$tmp/err"; fail "exit status $status after \"y\""; }
if grep -q "AddressSanitizer\|runtime error:" "$tmp/err"; then cat "$tmp/err"; fail "sanitizer report"; fi
[[ "$(saves_digest)" == "$saved" ]] || fail "leaving the battle wrote the saves"
echo "OK"

#!/usr/bin/env bash
# The vale's greeting by real input: a new party whose errand has come to the bandits
# (a test-only village script sets the step as the game begins) talks to the reeve
# ('t', Left) and asks "Where is the camp?": the vale's map opens, and while it is open
# the world is on the vale with the party still on the square. Escape closes it; the
# message line must not greet the party on the vale then. Out of the west gate the
# party's own first arrival is greeted, once: back in by E on the village's mark and
# out again, it is not greeted a second time. Screenshots are left in the build folder
# (e2e-vale-camp-map.png, e2e-vale-square.png, e2e-vale-arrival.png).
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

# Test only: the reeve's errand stands at the bandits, so he tells of their camp.
make_game_starting_with "$tmp/game" "\
        quSetQuestData(200, 3)"

shot() { screenshot "$build/e2e-vale-$1.png"; }
greetings() { grep -c '^message: The vale around Dravimoor' "$tmp/err" || true; }
top_is() { [[ "$(top_screen_line)" == "screen: $1" ]]; }

export DRAV_LOG_SCREENS=1
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
new_party "Greeted"
wait_party_at "1 36 27"

# --- The reeve shows the camp on the vale's map ------------------------------------------
repeat 2 Up
repeat 2 Left     # (34, 25), beside the reeve
wait_party_at "1 34 25"
press t
press_to_screen Left
top_is Conversation || { cat "$tmp/err"; fail "talking to the reeve opened no conversation: $(top_screen_line)"; }
grep -q '^talk: .*bandits' "$tmp/err" || fail "the reeve does not speak of the bandits"
press_to_screen Return   # "Where is the camp?"
top_is Automap || { cat "$tmp/err"; fail "asking where the camp is showed no map: $(top_screen_line)"; }
shot camp-map
log_mark
press Escape
press Return             # "Thank you."
wait_top_screen "screen: MainView" || fail "the conversation did not end on the map: $(top_screen_line)"
sleep 0.5
shot square
[[ "$(party_state)" == "1 34 25 "* ]] || fail "the party left the square with the map: $(party_state)"
[[ "$(greetings)" == 0 ]] || { grep '^message: ' "$tmp/err"; fail "the vale greeted the party while it stood on the square"; }

# --- Out of the west gate: the vale's greeting ---------------------------------------------
press Up          # (34, 24), the road west
repeat 34 Left    # (0, 24)
wait_party_at "1 0 24"
log_mark
press Left        # off the map: leave the village?
press y
log_wait '^party: level 0 ' 30 || { cat "$tmp/err"; fail "the west gate did not lead onto the vale"; }
log_wait '^message: The vale around Dravimoor' 10 || { grep '^message: ' "$tmp/err"; fail "the party's first arrival on the vale was not greeted"; }
sleep 0.3
shot arrival

# --- In by the mark and out again: no second greeting --------------------------------------
log_mark
press E
log_wait '^party: level 1 ' 30 || fail "E on the village's mark did not lead into the village"
wait_party_at "1 2 23"
repeat 2 Left     # (0, 23), in the west gate
wait_party_at "1 0 23"
press Left        # off the map again
press y
log_wait '^party: level 0 ' 30 || fail "the west gate did not lead onto the vale again"
sleep 0.5
[[ "$(greetings)" == 1 ]] || { grep '^message: ' "$tmp/err"; fail "the vale greeted the party more than once"; }

press ctrl+q
press y
sleep 0.5
quit_by_mouse
echo "OK"

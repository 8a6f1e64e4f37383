#!/usr/bin/env bash
# An arena fight by real input: a new party stands before Hrodna, the arena master of
# Buglurji (a test-only village script sends it there as the game begins), talks to
# her ('t', Up), asks who fights today and sends its selected member into the ring.
# The battle screen opens with that one fighter; Return begins the fight and the
# computer fights it ('q', 'y', 'o'). The fight must end, won or lost: a win brings
# Hrodna's purse and her next words, a loss leaves the party where it stood. The
# game must report no error. Screenshots are left in the build folder
# (e2e-arena-talk.png, e2e-arena-ring.png, e2e-arena-after.png).
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

# Test only: the party starts its game in the arena of Buglurji, before its master.
make_game_starting_with "$tmp/game" "\
        levGotoLevel(4, IntVector2.new(10, 7))"

shot() { screenshot "$build/e2e-arena-$1.png"; }
export DRAV_LOG_SCREENS=1  # new_party waits for each screen instead of a fixed time
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
new_party "Gladiators"
press Escape

# --- Hrodna names the day's gladiator -----------------------------------------------------------
log_mark
press t
press Up
log_wait '^screen: Conversation$' 10 || { cat "$tmp/err"; fail "no conversation with the arena master"; }
sleep 0.3
press Return  # "Who fights today?"
sleep 0.3
shot talk
game_report | grep -q "failed" && { cat "$tmp/err"; fail "the arena master's script failed"; }
log_mark
press Return  # "Our fighter is ready."
log_wait '^screen: BattleUI$' 10 || { cat "$tmp/err"; fail "no arena battle after accepting the fight"; }
sleep 0.5
shot ring
log_mark
press Return  # the fight begins
sleep 0.5
press q
press y
press o
# The fight is over when the battle screen gives way to the exploration screen (or to
# the end of the game); after a win Hrodna speaks again. (A screenshot cannot tell it
# reliably: its colours change as the fight goes on.)
log_wait '^screen: (MainView|GameOver)' 120 || { shot after; cat "$tmp/err"; fail "the arena fight did not end"; }
echo "the fight ended; on top: ${log_line#screen: }"
if log_since | grep -q '^battle: Victory'; then
    log_wait '^screen: Conversation$' 10 || { cat "$tmp/err"; fail "no words from the arena master after a won fight"; }
    echo "won, and the arena master speaks"
fi
sleep 0.5
shot after
game_report | grep -q "AddressSanitizer\|runtime error\|failed" && { cat "$tmp/err"; fail "an error was reported during the arena fight"; }
press Escape
press ctrl+q
press y
sleep 1
quit_by_mouse
echo "an arena fight was fought to its end"

#!/usr/bin/env bash
# The end of the game by real input: a new party stands in the aisle of the Drowned
# Chapel (a test-only village script sends it there as the game begins) and walks up
# to the bell (Up, Up). The closing pages follow (Space each); then the party wakes in
# the chapel's yard a day later. Ctrl+S must save it on the chapel's level, and the
# settings must have the single-character mode turned on. Screenshots are left in the
# build folder (e2e-clear-pages.png, e2e-clear-yard.png).
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

# Test only: the party starts its game two steps before the chapel's bell, the
# warden's men already beaten (the step of the errand that lets the bell ring).
make_game_starting_with "$tmp/game" "\
        quSetQuestData(200, 9)
        levGotoLevel(107, IntVector2.new(20, 9))"
saved="$tmp/game/Saved"

shot() { screenshot "$build/e2e-clear-$1.png"; }

export DRAV_LOG_SCREENS=1  # new_party waits for each screen instead of a fixed time
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
new_party "Bellringers"
press Escape
grep -q "EnableSingleCharacterMode\": true" "$saved/config.json" 2>/dev/null \
    && fail "the single-character mode is on before the game is won"

log_mark
press Up
press Up      # the bell rings
log_wait '^message: You ring the old bell' 30 || { cat "$tmp/err"; fail "walking up to the bell did not ring it"; }
log_mark
press space   # its message waits for a key; the closing pages begin after a pause
log_wait '^screen: GameClear$' 30 || { cat "$tmp/err"; fail "no closing pages after the bell"; }
sleep 0.5
shot pages
log_mark
repeat 6 space  # five pages, then the screen closes
log_wait '^screen: MainView$' 30 || { cat "$tmp/err"; fail "the closing pages did not give the game back"; }
log_wait '^party: ' 30 || fail "no party after the closing pages"
[[ "$log_line" == "party: level 107 "* ]] || fail "after the end the party is not on the chapel's level: $log_line"
shot yard
log_mark
press ctrl+s   # saves only from the exploration screen
log_wait '^message: Game saved' 30 || { cat "$tmp/err"; fail "Ctrl+S after the end did not save"; }
grep -q "EnableSingleCharacterMode\": true" "$saved/config.json" \
    || { cat "$saved/config.json"; fail "the single-character mode was not turned on"; }
game_report | grep -q "AddressSanitizer\|runtime error\|failed" && { cat "$tmp/err"; fail "an error was reported at the end"; }
press ctrl+q
press y
sleep 1
quit_by_mouse
echo "the bell ended the game and the party woke in the chapel's yard"

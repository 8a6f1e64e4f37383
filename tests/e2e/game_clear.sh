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
# The party panel (right of the map) is drawn only on the exploration screen.
panel_hash() { screen_hash $((W - 380)) 10 360 240; }

export DRAV_LOG_SCREENS=1  # new_party waits for each screen instead of a fixed time
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
new_party "Bellringers"
press Escape
exploring="$(panel_hash)"
grep -q "EnableSingleCharacterMode\": true" "$saved/config.json" 2>/dev/null \
    && fail "the single-character mode is on before the game is won"

press Up
press Up      # the bell rings
press space   # its message waits for a key
sleep 2       # the closing pages begin after a pause
shot pages
[[ "$(panel_hash)" != "$exploring" ]] || { cat "$tmp/err"; fail "no closing pages after the bell"; }
repeat 6 space  # five pages, then the screen closes
shot yard
stamp="$tmp/stamp"
touch "$stamp"
sleep 0.2
press ctrl+s   # saves only from the exploration screen
sleep 0.5
[[ "$saved/Saved107.g0" -nt "$stamp" ]] || { cat "$tmp/err"; fail "after the end the party is not back on the chapel's level"; }
grep -q "EnableSingleCharacterMode\": true" "$saved/config.json" \
    || { cat "$saved/config.json"; fail "the single-character mode was not turned on"; }
game_report | grep -q "AddressSanitizer\|runtime error\|failed" && { cat "$tmp/err"; fail "an error was reported at the end"; }
press ctrl+q
press y
sleep 1
quit_by_mouse
echo "the bell ended the game and the party woke in the chapel's yard"

#!/usr/bin/env bash
# The screens where a drawing fault would otherwise go unseen, compared with reference
# pictures (tests/e2e/reference/*.png): the main menu, the exploration screen of a new
# game (a fixed party, DRAV_SEED fixes its rolls), the first member's inventory and the
# village's map. A missing layer, a wrong sprite or a shifted panel fails; the
# software renderer's rounding does not (tests/e2e/refimage.py). Each screen is
# reached by real input and waited for in the screen log. After a deliberate change
# of these screens the references are written again with
#   DRAV_E2E_REWRITE_REFERENCES=1 ctest --test-dir build-test -L reference -j2
# and looked at before they are committed.
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

make_game_with_packs "$tmp/game"
export DRAV_LOG_SCREENS=1 DRAV_SEED=11
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
settle
check_reference main-menu

new_party "Limners"
wait_top_screen "screen: MainView" || fail "no exploration screen after the new game: $(top_screen_line)"
wait_party_at "1 36 27"
check_reference exploration

press_to_screen i
[[ "$(top_screen_line)" == "screen: Inventory" ]] || fail "i opened $(top_screen_line), not the inventory"
check_reference inventory
press_to_screen Escape
[[ "$(top_screen_line)" == "screen: MainView" ]] || fail "Escape left $(top_screen_line) on top, not the exploration screen"

press_to_screen Tab
check_reference automap
press_to_screen Tab
[[ "$(top_screen_line)" == "screen: MainView" ]] || fail "Tab left $(top_screen_line) on top, not the exploration screen"

press ctrl+q
press y
quit_by_mouse
echo "OK"

#!/usr/bin/env bash
# A level script whose onPartySteppedTo fails ends the game, not the program: the
# error is printed and shown in a box titled "Dravimoor", and closing the box brings
# back the main menu, on the entry the game was entered by. Keys the player pressed on
# the game's window while the box waited (arrows that seemed to do nothing) are
# dropped, not carried out on the menu afterwards. Continue then loads the save
# made before the error, and its first step runs the script again.
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"
export DRAV_LOG_SCREENS=1

# Fails on the first step after each load of the script.
make_game_with_village_script "$tmp/game" <<'LUA'
local steps = 0
function onPartySteppedTo(x, y)
    steps = steps + 1; if steps == 1 then error('boom one') end
end
require("Scripts/Levels/LevelBase.lua").install(_ENV)
LUA
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
# The menu's first two rows as they look chosen: a game left by an error brings the
# menu back on the entry it was entered by (New game, then Continue).
settle
lit=("$(row_hash 0)")
press Down
lit+=("$(row_hash 1)")
press Up
new_party Testers
wait_top_screen "screen: MainView" || fail "no exploration screen after the party was made"
read -r level x y _ < <(party_state)
start="level $level cell $x $y"

for round in 1 2; do
    log_mark
    xdotool key Up
    wait_for_box "the script error"
    log_since | grep -qF "Scripts/Levels/Village.lua:3: boom one" || { cat "$tmp/err"; fail "round $round: the error is not on standard error"; }
    # The player, seeing the party stand still, presses more arrows on the game's
    # window; the box keeps waiting.
    xdotool key Up Up
    sleep 0.5
    xdotool key --window "$box" Return
    wait_top_screen "screen: MainMenu" || { cat "$tmp/err"; fail "round $round: the menu did not come back"; }
    # The menu comes back on the entry the game was entered by: the arrows were not
    # carried out on it.
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    row=$((round - 1))
    ok=""
    for _ in $(seq "$(bound 20)"); do
        [[ "$(row_hash $row)" == "${lit[$row]}" ]] && { ok=1; break; }
        sleep 0.2
    done
    [[ -n "$ok" ]] || fail "round $round: the menu came back on another entry than row $row (keys pressed during the box reached it)"
    # Nothing was saved in between: Continue finds the party where it was made, and
    # the script, loaded afresh, fails again on the first step.
    [[ $round -eq 1 ]] && continue_first_game_at "$start"
done

quit_by_mouse
echo "OK"

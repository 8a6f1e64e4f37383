#!/usr/bin/env bash
# A village step hook that stays within its time bound but adds 150,000 custom data
# entries at every step cannot make a level that no save holds. Its seventh step passes
# the most a saved level keeps (1048576): the call fails as a script error naming the
# script and its line, the game ends with the error box, and Continue loads the save
# made when the party was created. A hook that catches that error keeps the level at
# exactly the limit: Ctrl+S saves it ("Game saved."), and the game continued from
# that save has every entry.
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"
export DRAV_LOG_SCREENS=1

# The village script with a step hook that grows the custom data; $1 is Lua around
# the growing call ("grow()" alone, or a pcall of it).
village_growing() {
    rm -rf "$tmp/game" "$tmp/overlay"
    make_game_with_village_script "$tmp/game" <<LUA
local steps = 0
local function grow()
    for key = steps * 150000, steps * 150000 + 149999 do
        levSetCustomData(key, steps + 1)
    end
end
function onPartySteppedTo(x, y)
    -- The last key the seventh step enters: once it is there, the hook only tells so.
    if levGetCustomData(1048575) == 7 then
        levShowMessage("All custom data came back.", false)
    elseif steps < 7 then
        $1
        steps = steps + 1
    end
end
require("Scripts/Levels/LevelBase.lua").install(_ENV)
LUA
}

start="level 1 cell 36 27"
step_down_to() {
    log_mark
    xdotool key Down
    wait_party_at "1 36 $1" 60
}

# --- The seventh step fails as a script error; the save made before it loads --------
village_growing "grow()"
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
new_party Hoarders
wait_top_screen "screen: MainView" || fail "no exploration screen after the party was made"
wait_party_at "1 36 27"
saved="$(md5sum "$tmp/game/Saved/"*.g0)"
for cell in 28 29 30 31 32 33; do step_down_to $cell; done
log_mark
xdotool key Down
wait_for_box "the script error"
log_since | grep -q "levSetCustomData: the level already holds 1048576 custom data entries" ||
    { cat "$tmp/err"; fail "the error does not name the limit"; }
log_since | grep -q "Scripts/Levels/Village.lua:4:" || { cat "$tmp/err"; fail "the error does not name the script and its line"; }
log_since | grep -q "^message: Game saved" && fail "a save was made after the error"
xdotool key --window "$box" Return
wait_top_screen "screen: MainMenu" || { cat "$tmp/err"; fail "the menu did not come back after the error"; }
[[ "$(md5sum "$tmp/game/Saved/"*.g0)" == "$saved" ]] || fail "the save made with the party changed"
xdotool windowfocus --sync "$window" 2>/dev/null || true
continue_first_game_at "$start"
leave_game_and_quit

# --- Caught, the error leaves the level at the limit, which saves and loads --------
village_growing 'local ok, err = pcall(grow) if not ok then levShowMessage("Not kept: " .. tostring(err), false) end'
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
new_party Keepers
wait_top_screen "screen: MainView" || fail "no exploration screen after the party was made"
wait_party_at "1 36 27"
for cell in 28 29 30 31 32 33 34; do step_down_to $cell; done
log_wait "^message: Not kept: .*levSetCustomData: the level already holds 1048576" 60 ||
    { cat "$tmp/err"; fail "the caught error did not reach the script"; }
save_by_ctrl_s "with the level at the limit" Saved1.g0
press ctrl+q
press y
wait_top_screen "screen: MainMenu" || fail "leaving the game did not bring the menu"
xdotool windowfocus --sync "$window" 2>/dev/null || true
continue_first_game_at "level 1 cell 36 34"
step_down_to 35
log_wait "^message: All custom data came back" 60 || { cat "$tmp/err"; fail "the loaded level lost its custom data"; }
leave_game_and_quit
echo "OK"
